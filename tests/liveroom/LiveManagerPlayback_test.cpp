// Playing the microphones: from the microphone list to started engine slots and back.
#include <gmock/gmock.h>

#include "LiveManagerFixture.h"
#include "foundation/MD5Extended.h"
#include "platform/Log.h"

namespace livetest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsSupersetOf;

// Slots that have a user are handled first, in list order, and the empty one last. In
// didGotPlayerID the second number is 1 for the shown slot, the third is the slot and the last is
// 1 on a retry. So with page 2 shown, slot 0 gives (0,0,0,0) and slot 2 gives (0,1,2,0).
TEST_F(LiveManagerTest, AListWithSlotsZeroAndTwoEmptiesSlotOneAndAsksToPlayTheOthers) {
  enter("12345");
  services->session()->loginSucceeds();
  delegate->player.reset();  // the video area does not answer here
  manager->setCurrentMicIndex(2);
  services->session()->mics = {mic(0, "A"), mic(2, "C")};
  postMicList();

  EXPECT_EQ(services->log->count("engine1.close(1)"), 1u);
  EXPECT_THAT(delegate->calls, ElementsAre("noUserOnMicFor(0)", "didGotPlayerID(0,0,0,0)", "noUserOnMicFor(2)",
                                           "didGotPlayerID(0,1,2,0)", "noUserOnMicFor(1)"));
  const auto& state = *manager->roomMicStatus();
  EXPECT_FALSE(state.hasUserInMicIndex(1));
  ASSERT_TRUE(state.hasUserInMicIndex(0));
  // Being asked is not being started: with no answer from the delegate the slot stays new and is
  // not marked as playing.
  EXPECT_EQ(state.micUserItemInMicIndex(0)->status, kMicPlayStatusNew);
  EXPECT_FALSE(state.micUserItemInMicIndex(0)->isPlaying);
}

// The page is set to 1, but the target C sits in slot 2. The 1 in didGotPlayerID(0,1,2,0) shows
// that the page had already moved when slot 2 was asked for; asked too early, it would read
// (0,0,2,0).
TEST_F(LiveManagerTest, TheTargetPerformerMovesTheShownPageBeforeTheSlotIsAsked) {
  enter("12345", "C");
  services->session()->loginSucceeds();
  delegate->player.reset();
  manager->setCurrentMicIndex(1);
  services->session()->mics = {mic(0, "A"), mic(2, "C")};
  postMicList();
  EXPECT_EQ(manager->currentMicIndex(), 2);
  EXPECT_THAT(delegate->calls, IsSupersetOf({"didGotPlayerID(0,0,0,0)", "didGotPlayerID(0,1,2,0)"}));
}

// ElementsAre fixes the whole sequence. Room, user, password, session key, configurations and
// server address go in first, then the microphone's user, then play and the audio and video
// switches. The empty slots 1 and 2 are closed at the end.
TEST_F(LiveManagerTest, TheEngineSeesItsSettersInOrderThenTheSpeakerAndTheStart) {
  enter("12345");
  loginWithMics({mic(0, "A")});
  EXPECT_THAT(
      engineCalls(),
      ElementsAre("engine1.setRoomId(12345)", "engine1.setUserId(10001)", "engine1.setUserNickName(测试员)",
                  "engine1.setPasswordMD5(" + md5Hash(std::string("qzkt3958")) + ")", "engine1.setSessionKey(4242)",
                  "engine1.setConfigItem(0,320)", "engine1.setConfigItem(1,320)", "engine1.setConfigItem(2,176)",
                  "engine1.setCmsAddr(10.0.0.5)", "engine1.setCmsPort(1935)",
                  "engine1.setMicUserItem(0,A,100000,200000,12345)", "engine1.play(0)", "engine1.switchAudio(1,0)",
                  "engine1.switchVideo(1,0)", "engine1.close(1)", "engine1.close(2)"));
  EXPECT_EQ(services->log->count("session1.switchVideo(1,0)"), 1u) << "the chat server is asked for the video";
  EXPECT_TRUE(manager->roomMicStatus()->isPlayingInMicIndex(0));
}

// The setters from setRoomId to setCmsPort are missing from the second round, since the slot is
// already configured. The speaker is set again, because a new list may name someone else in the
// same slot.
TEST_F(LiveManagerTest, ARepeatedListDoesNotReconfigureAReadySlotButStartsItAgain) {
  enter("12345");
  loginWithMics({mic(0, "A")});
  services->engine()->raise(kQVMobileRTPEventPlaying, 0);
  // Drops the calls of the first start, so that what follows comes from the repeated list alone.
  services->log->calls.clear();
  postMicList();
  EXPECT_THAT(engineCalls(), ElementsAre("engine1.setMicUserItem(0,A,100000,200000,12345)", "engine1.play(0)",
                                         "engine1.switchAudio(1,0)", "engine1.switchVideo(1,0)", "engine1.close(1)",
                                         "engine1.close(2)"));
}

// Normally the manager asks the delegate, and the delegate answers by playing the slot. Without
// that answer the manager starts the slot directly, so it still ends up ready.
TEST_F(LiveManagerTest, WithoutARespondingDelegateTheManagerPlaysTheSlotItself) {
  delegate->responds = false;
  enter("12345");
  loginWithMics({mic(1, "B")});
  EXPECT_EQ(services->log->count("engine1.play(1)"), 1u);
  EXPECT_EQ(manager->roomMicStatus()->micUserStatusInMicIndex(1), kMicPlayStatusReady);
  manager->retryPlayWhenNoMediaInMicIndex(1);  // no retry without the delegate's answer
  EXPECT_EQ(services->log->count("engine1.play(1)"), 1u);
}

// One row of the event table: the engine event raised on slot 1 and the delegate calls it must
// cause. An empty list means that the event stays inside the manager.
struct EventCase {
  int event;
  std::vector<std::string> calls;
};

class EngineEvents : public LiveManagerTest, public ::testing::WithParamInterface<EventCase> {};

// All three slots are filled but the event is raised on slot 1, so a call or view for another slot
// would show a mix-up. The lists are cleared first because starting the slots has already produced
// calls.
TEST_P(EngineEvents, EachEventReachesTheDelegateAsItsCall) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(1, "B"), mic(2, "C")});
  delegate->calls.clear();
  delegate->views.clear();
  services->engine()->raise(GetParam().event, 1);
  EXPECT_EQ(delegate->calls, GetParam().calls);
  // Events that hand over no view leave this loop empty; for them the comparison of calls above is
  // the whole test.
  for (const auto& [slot, view] : delegate->views) {
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(view, services->engine()->getPresentMoviewViewWithMicIndex(1));
  }
}

// Playing and NoAudio give the same call, since in both there is a picture to show. The plain 42
// stands for an event number without a call of its own and must pass without effect.
INSTANTIATE_TEST_SUITE_P(Table, EngineEvents,
                         ::testing::Values(EventCase{kQVMobileRTPEventNotReady, {}},
                                           EventCase{kQVMobileRTPEventReady, {"didFinishedInitPlayer(1)"}},
                                           EventCase{kQVMobileRTPEventPlaying, {"didVideoStartToRender(0,1)"}},
                                           EventCase{kQVMobileRTPEventNoAudio, {"didVideoStartToRender(0,1)"}},
                                           EventCase{kQVMobileRTPEventNoVideo, {"didLostPlayerVideoView(1)"}},
                                           EventCase{kQVMobileRTPEventNeither, {"didNoMedia(1)"}},
                                           EventCase{kQVMobileRTPEventPlayRequested, {}}, EventCase{42, {}}));

// A fresh engine knows nothing of the room, so its first call must be setRoomId again. If the
// slots still counted as configured from the first engine, the new one would be told to play
// without its settings.
TEST_F(LiveManagerTest, AfterStoppingThereAreNoViewsAndTheNextOpenConfiguresFromTheStart) {
  enter("12345");
  loginWithMics({mic(0, "A")});
  post(StopCasSessionName);
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(manager->getVideoViewWithIndex(slot), nullptr);
  post(OpenCasSessionName);
  ASSERT_EQ(services->engines.size(), 2u);
  postMicList();
  EXPECT_EQ(engineCalls(2).front(), "engine2.setRoomId(12345)");
  EXPECT_EQ(services->log->count("engine2.play(0)"), 1u);
}

// didEnableVideoPlayer carries the slot but not whether video went on or off, so both calls look
// alike and the view is what has to stay the same.
TEST_F(LiveManagerTest, EnablingPlayerVideoOnOrOffRehandsTheSameView) {
  enter("12345");
  loginWithMics({mic(0, "A")});
  delegate->calls.clear();
  delegate->views.clear();
  manager->enablePlayerVideo(false, 0);
  manager->enablePlayerVideo(true, 0);
  EXPECT_THAT(delegate->calls, ElementsAre("didEnableVideoPlayer(0)", "didEnableVideoPlayer(0)"));
  ASSERT_EQ(delegate->views.size(), 2u);
  EXPECT_EQ(delegate->views[0].second, delegate->views[1].second);
  // Needed beside the comparison above, because two null views would also be equal.
  EXPECT_NE(delegate->views[0].second, nullptr);
}

// Recovery reports each slot, playing or not, in the order 0, 2, 1. Slot 2 has no user and comes
// as (2,none,0), so the views list has slot 1's view at index 2, not 1.
TEST_F(LiveManagerTest, RecoveringThePagesHandsEachPlayingSlotItsOwnView) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(1, "B")});
  // Created after the first start, so the one post counted below belongs to the recovery.
  NotificationLog posts({QVLivePlayerHasStartedNotificationName});
  delegate->calls.clear();
  delegate->views.clear();
  // A second address answer while the session is logged in: recover instead of a new session.
  manager->updateCurrentRoomItem(room("12345"), true);
  EXPECT_EQ(services->sessions.size(), 1u);
  EXPECT_EQ(posts.count(QVLivePlayerHasStartedNotificationName), 1u);
  EXPECT_THAT(delegate->calls, ElementsAre("didNeedRecoverPlay(0,view,1)", "didNeedRecoverPlay(2,none,0)",
                                           "didNeedRecoverPlay(1,view,1)"));
  EXPECT_EQ(delegate->views[0].second, services->engine()->getPresentMoviewViewWithMicIndex(0));
  EXPECT_EQ(delegate->views[2].second, services->engine()->getPresentMoviewViewWithMicIndex(1));
}

// The new page must be set before the post, because the notification says only which way the page
// moved. The page left behind follows from the direction: after a move left to 1 it is 1 + 1 = 2,
// after a move right to 2 it is 2 - 1 = 1.
TEST_F(LiveManagerTest, APageChangeTurnsVideoOnAndHandsTheNewCurrentView) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(1, "B"), mic(2, "C")});
  manager->setCurrentMicIndex(1);  // moved left from slot 2
  delegate->calls.clear();
  post(ChangeLeftMicToCurrentMicNotificationName);
  EXPECT_THAT(delegate->calls, ElementsAre("didGotVideoReadyForVideoView(1)", "didEnableVideoPlayer(2)"));
  EXPECT_EQ(engineCalls().back(), "engine1.switchAllVideo(1)");
  delegate->calls.clear();
  manager->setCurrentMicIndex(2);  // moved right from slot 1
  post(ChangeRightMicToCurrentMicNotificationName);
  EXPECT_THAT(delegate->calls, ElementsAre("didGotVideoReadyForVideoView(2)", "didEnableVideoPlayer(1)"));
}

// The result is the "address:port" part without scheme or path. A host name, a missing port and a
// port of six digits, beyond the highest possible 65535, each give no value.
TEST(PlayAddress, TheMediaServerPartIsFoundOnlyWhenItIsADottedAddressWithAPort) {
  EXPECT_EQ(QVLiveManager::playIPAndPortOf("rtmp://10.0.0.5:1935/chat/stream_room_1_1_v"), "10.0.0.5:1935");
  EXPECT_EQ(QVLiveManager::playIPAndPortOf("rtmp://media.example.com:1935/chat/stream_room_1_1_v"), std::nullopt);
  EXPECT_EQ(QVLiveManager::playIPAndPortOf("rtmp://10.0.0.5/chat/x"), std::nullopt);
  EXPECT_EQ(QVLiveManager::playIPAndPortOf("rtmp://10.0.0.5:123456/chat/x"), std::nullopt);
}

// The number in a stream name is the slot plus one: slot 0 plays stream_room_12345_1_v, slot 2 the
// one ending in _3_v. Addresses are joined by a line break, with none at the end.
TEST_F(LiveManagerTest, ThePlayAddressesAreThoseOfTheStartedPlayersOfTheRoomShown) {
  const std::string a = "rtmp://10.0.0.5:1935/chat/stream_room_12345_1_v";
  const std::string c = "rtmp://10.0.0.5:1935/chat/stream_room_12345_3_v";
  enter("12345");
  services->session()->mics = {mic(0, "A"), mic(2, "C")};
  postMicList();  // before the login no player starts
  EXPECT_EQ(manager->getCurrentRtmpList(), "");
  services->session()->loginSucceeds();
  postMicList();
  // Each address stands once, however often its slot has been started.
  EXPECT_EQ(manager->getCurrentRtmpList(), a + "\n" + c);
  // C leaves the microphone; then a new media server replays A.
  services->session()->mics = {mic(0, "A")};
  postMicList();
  EXPECT_EQ(manager->getCurrentRtmpList(), a);
  post(kFmsChangedNotification);
  // The media server change starts slot 0 anew, and the restarted player replaces its entry
  // instead of adding a second one.
  EXPECT_EQ(manager->getCurrentRtmpList(), a);
  // Another room: the old room's addresses go at once, the new room's come with its players.
  enter("23456");
  EXPECT_EQ(manager->getCurrentRtmpList(), "");
  loginWithMics({mic(1, "B", "23456")});
  EXPECT_EQ(manager->getCurrentRtmpList(), "rtmp://10.0.0.5:1935/chat/stream_room_23456_2_v");
  manager->closeAllPlayers();
  EXPECT_EQ(manager->getCurrentRtmpList(), "");
}

// ---- Faults mended ----------------------------------------------------------------------------------

TEST_F(LiveManagerTest, MicrophoneRecordsOutsideTheRingAreSkippedAndLogged) {
  std::vector<std::string> lines;
  // The sink refers to the local lines vector, so it must be taken out again before this test
  // ends; a later log line would otherwise write to a vector that is gone.
  platform::Log::setSink([&](platform::Log::Level, std::string_view line) { lines.emplace_back(line); });
  enter("12345");
  // The ring has slots 0 to 2, so 3, -1 and 32767 have no place in it and the record for slot 1 is
  // the one that can play.
  loginWithMics({mic(3, "X"), mic(-1, "Y"), mic(32767, "Z"), mic(1, "B")});
  platform::Log::setSink({});
  EXPECT_EQ(services->log->count("engine1.play(1)"), 1u);
  EXPECT_EQ(services->log->starting("engine1.play").size(), 1u);
  // Skipped records do not occupy a slot: 0 and 2 count as empty and are closed as usual.
  EXPECT_EQ(services->log->count("engine1.close(0)"), 1u);
  EXPECT_EQ(services->log->count("engine1.close(2)"), 1u);
  // "(3" catches both 3 and 32767, as each begins with that digit.
  for (const auto& call : delegate->calls) EXPECT_EQ(call.find("(3"), std::string::npos) << call;
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.find("skipped") != std::string::npos; }),
            3);
  EXPECT_EQ(manager->roomMicStatus()->micUserItemInMicIndex(3), nullptr);
}

// A start needs both the media server address and the video configurations. Here they arrive in
// two steps, set by hand rather than through loginSucceeds(), so that each step can be checked
// alone.
TEST_F(LiveManagerTest, ASlotPlayedBeforeTheMediaServerIsKnownWaitsAndPlaysWhenItArrives) {
  enter("12345");
  services->session()->mics = {mic(0, "A"), mic(2, "C")};
  postMicList();  // before the login: no media server, no configuration
  EXPECT_TRUE(services->log->starting("engine1.play").empty());
  EXPECT_FALSE(manager->roomMicStatus()->isPlayingInMicIndex(0)) << "not marked playing without a start";

  services->session()->addr = "10.0.0.5";
  services->session()->port = "1935";
  post(QVLiveCASLoginSuccessNotificationName);  // the address alone is not enough
  EXPECT_TRUE(services->log->starting("engine1.play").empty());

  services->session()->configs = {config(0), config(1), config(2)};
  post(kVideoTypeCountChangedNotification, {{kVideoTypeCountChangedKey, 3}});
  EXPECT_EQ(services->log->count("engine1.play(0)"), 1u);
  EXPECT_EQ(services->log->count("engine1.play(2)"), 1u);
  EXPECT_TRUE(manager->roomMicStatus()->isPlayingInMicIndex(0));
  EXPECT_TRUE(manager->roomMicStatus()->isPlayingInMicIndex(2));
  // The same post a second time finds no slot waiting, so nothing is started again.
  post(kVideoTypeCountChangedNotification, {{kVideoTypeCountChangedKey, 3}});
  EXPECT_EQ(services->log->count("engine1.play(0)"), 1u) << "played once";
}

// Each start opens its own wait of 10 s. At 9.9 s nothing has happened; at 10.1 s slot 0 is
// reported, while slot 1's wait was ended by its picture.
TEST_F(LiveManagerTest, AStartWithoutAFirstPictureIn10sCountsAsNoMediaAndIsRetried) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(1, "B")});
  services->engine()->raise(kQVMobileRTPEventPlaying, 1);  // slot 1 shows pictures in time
  delegate->calls.clear();
  loop.advance(platform::seconds(9.9));
  EXPECT_TRUE(delegate->calls.empty());
  loop.advance(platform::seconds(0.2));
  EXPECT_THAT(delegate->calls, ElementsAre("didNoMedia(0)"));

  // The video area's retry 10 s later starts the slot again and asks for it once more.
  loop.advance(platform::seconds(10));
  manager->retryPlayWhenNoMediaInMicIndex(0);
  EXPECT_EQ(services->log->count("engine1.play(0)"), 3u) << "the list's start, the retry's, the answer's";
  // The last 1 marks this request as a retry; the list's own requests carry 0 there.
  EXPECT_EQ(delegate->calls.back(), "didGotPlayerID(0,1,0,1)");
  services->engine()->raise(kQVMobileRTPEventPlaying, 0);
  delegate->calls.clear();
  loop.advance(platform::seconds(30));
  EXPECT_TRUE(delegate->calls.empty()) << "the picture ended the wait";
}

// Closing the players must also drop their waits. Otherwise the delegate would be told of missing
// media for a room that is already closed.
TEST_F(LiveManagerTest, LeavingTheRoomEndsTheFirstPictureWait) {
  enter("12345");
  loginWithMics({mic(0, "A")});
  manager->closeAllPlayers();
  delegate->calls.clear();
  loop.advance(platform::seconds(30));
  EXPECT_TRUE(delegate->calls.empty());
}

// The old engine is closed and a second one made, as the address is part of an engine's
// configuration. Slots 0 and 2 are replayed from the record of what was playing; slot 1 had no
// user and stays silent.
TEST_F(LiveManagerTest, AMediaServerChangeReplaysThePlayingSlotsOnTheNewServer) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(2, "C")});
  // The post carries no address, so the session must hold the new one before it is sent.
  services->session()->addr = "10.0.0.9";
  services->session()->port = "2000";
  post(kFmsChangedNotification);
  EXPECT_EQ(services->log->count("engine1.closeMobileRTP"), 1u);
  ASSERT_EQ(services->engines.size(), 2u);
  const auto calls = engineCalls(2);
  EXPECT_THAT(calls, IsSupersetOf({"engine2.setCmsAddr(10.0.0.9)", "engine2.setCmsPort(2000)", "engine2.play(0)",
                                   "engine2.play(2)"}));
  EXPECT_EQ(services->log->count("engine2.play(1)"), 0u);
  EXPECT_TRUE(manager->roomMicStatus()->isPlayingInMicIndex(0));
}

}  // namespace
}  // namespace livetest
