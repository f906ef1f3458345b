// The live manager's room and application lifecycle, on fake sessions and engines.
#include <gmock/gmock.h>

#include "LiveManagerFixture.h"
#include "platform/ApplicationNotifications.h"

namespace livetest {
namespace {

using ::testing::ElementsAre;

// With no room set, string accessors answer empty, counts zero and object accessors null, so
// callers need no room check before reading them.
TEST_F(LiveManagerTest, WithoutARoomTheAccessorsAnswerTheirDefaults) {
  EXPECT_EQ(manager->currentRoomID(), "");
  EXPECT_EQ(manager->currentRoomName(), "");
  EXPECT_EQ(manager->availableMicUserIDs(), "");
  EXPECT_EQ(manager->micNumber(), 0u);
  EXPECT_FALSE(manager->isAlertLoginShowed());
  EXPECT_EQ(manager->flowerNumber(), 0);
  EXPECT_EQ(manager->roomMicStatus(), nullptr);
  EXPECT_EQ(manager->roomChatHistoryManager(), nullptr);
  manager->sendMessage("hi", 1, false);  // no room: nothing to send through, no crash
  // These two are called directly, not through a posted event. With no room to return to, the
  // foreground step must not build a session or an engine, which the two empty lists check.
  manager->appDidEnterBackground();
  manager->appWillEnterForeground();
  EXPECT_TRUE(services->sessions.empty());
  EXPECT_TRUE(services->engines.empty());
}

TEST_F(LiveManagerTest, EnteringTheHeldRoomAgainKeepsItsStateSessionAndPlayers) {
  enter("12345");
  loginWithMics({mic(0, "880001")});
  const auto state = manager->roomMicStatus();
  const auto history = manager->roomChatHistoryManager();
  // room() builds a new record on each call, so the manager has to recognise the held room by its
  // content and not by its pointer. If it treated this as a change of room, the state and history
  // pointers compared below would differ.
  manager->setCurrentRoomItem(room("12345"), std::nullopt);
  EXPECT_EQ(manager->roomMicStatus(), state);
  EXPECT_EQ(manager->roomChatHistoryManager(), history);
  EXPECT_FALSE(services->session()->closed);
  EXPECT_EQ(services->log->count(services->engine()->prefix() + "closeMobileRTP"), 0u);
}

TEST_F(LiveManagerTest, EnteringAnotherRoomClosesThePlayersAndSessionAndStartsANewHistory) {
  enter("12345");
  loginWithMics({mic(0, "880001"), mic(1, "880002"), mic(2, "880003")});
  manager->roomChatHistoryManager()->saveHistoryChatMessage("line of A", true);
  // Taken before the switch because session() and engine() answer the newest object made, which
  // after a change of room need not be the one under test.
  const auto firstSession = services->session();
  const auto firstEngine = services->engine();
  const auto oldHistory = manager->roomChatHistoryManager();
  // Index 1 makes two things visible: the closing order starts at the current slot instead of
  // simply counting 0, 1, 2, and the index has to go back to 0 for the new room.
  manager->setCurrentMicIndex(1);

  manager->setCurrentRoomItem(room("23456", "B"), std::nullopt);

  // current, previous, next: 1, 0, 2; then the engine, then the session.
  EXPECT_THAT(services->log->starting(firstEngine->prefix() + "close"),
              ElementsAre("engine1.close(1)", "engine1.close(0)", "engine1.close(2)", "engine1.closeMobileRTP"));
  EXPECT_TRUE(firstSession->closed);
  // indexOf answers -1 for a call that was not logged. A missing session close therefore fails
  // this comparison, and the list above has already proved that the engine close is there.
  EXPECT_LT(services->log->indexOf("engine1.closeMobileRTP"), services->log->indexOf("session1.close"));
  // The new record names a chat server, yet setCurrentRoomItem on its own leaves the manager
  // without an engine.
  EXPECT_EQ(manager->mobileRTP(), nullptr);
  EXPECT_EQ(manager->currentRoomID(), "23456");
  EXPECT_EQ(manager->currentMicIndex(), 0);
  ASSERT_NE(manager->roomChatHistoryManager(), nullptr);
  EXPECT_NE(manager->roomChatHistoryManager(), oldHistory);
  EXPECT_TRUE(manager->roomChatHistoryManager()->historyChatListDataOnBoard(true).empty());
}

// Closing drops what belongs to the room: microphone state, history, ID and slot index. The
// contact list and the typed passwords belong to the user and must outlive it.
TEST_F(LiveManagerTest, CloseAllPlayersLeavesNoRoomAndKeepsContactsAndPasswords) {
  enter("12345");
  manager->addUserItemToContractUserlist(user("7"));
  manager->setUserInputedRoomPwd("pw", "12345");
  manager->setCurrentMicIndex(2);
  manager->closeAllPlayers();
  EXPECT_EQ(manager->currentMicIndex(), 0);
  EXPECT_EQ(manager->roomMicStatus(), nullptr);
  EXPECT_EQ(manager->roomChatHistoryManager(), nullptr);
  EXPECT_EQ(manager->currentRoomID(), "");
  EXPECT_EQ(manager->getCurrentContactUserlist().size(), 1u);
  EXPECT_EQ(manager->loadUserInputedRoomPwdWithRoomID("12345"), "pw");
}

TEST_F(LiveManagerTest, ATypedPasswordIsSentWhenTheRoomIsEnteredAgain) {
  manager->setUserInputedRoomPwd("1234", "34567");
  // An absent password must leave the stored one alone. If it overwrote or erased the entry, the
  // session checked at the end would not carry 1234.
  manager->setUserInputedRoomPwd(std::nullopt, "34567");  // not remembered
  // Without a room ID there is no key to store under. The look-up of a room that never had a
  // password then answers nullopt, not an empty string.
  manager->setUserInputedRoomPwd("x", std::nullopt);
  EXPECT_EQ(manager->loadUserInputedRoomPwdWithRoomID("99"), std::nullopt);
  enter("34567");
  manager->closeAllPlayers();
  enter("34567");
  // session() is the newest session, so the password is read from the latest connection and not
  // from the one that closeAllPlayers ended.
  ASSERT_NE(services->session()->room, nullptr);
  EXPECT_EQ(services->session()->room->roomPwd, "1234");
}

TEST_F(LiveManagerTest, UpdatingWithoutConnectionTakesRoomInformationOnly) {
  // The record has no chat server and the update below passes false, so the room's information is
  // taken in while the session list stays empty.
  manager->setCurrentRoomItem(room("12345", "A", false), std::nullopt);
  auto info = room("12345", "A", false);
  info->roomDesc = "描述";
  manager->updateCurrentRoomItem(info, false);
  EXPECT_TRUE(services->sessions.empty());
  EXPECT_EQ(manager->roomMicStatus()->currentRoomDescription(), "描述");
  // Room 12345 is handed over twice, by the set and by the update, but must count as one visit.
  ASSERT_EQ(services->visits.size(), 1u);
  EXPECT_EQ(services->visits[0].roomId, "12345");
}

TEST_F(LiveManagerTest, ConnectingOpensASessionAndTheOpenMakesAnEngine) {
  // Created before entering, because the post it has to catch is made while enter() runs.
  NotificationLog posts({OpenCasSessionName});
  enter("12345");
  ASSERT_EQ(services->sessions.size(), 1u);
  // The reference outlives the temporary pointer because FakeServices keeps each session it makes
  // in its list.
  const auto& s = *services->session();
  EXPECT_TRUE(s.opened);
  EXPECT_EQ(s.ispType, 1);
  ASSERT_TRUE(s.server);
  EXPECT_EQ(s.server->svrPort, "9100");
  // The key is held as bytes. Turning it into a string lets a mismatch print as readable text.
  EXPECT_EQ(std::string(s.key.begin(), s.key.end()), "E2D7A0B3-5C19-4F62-8E4D-B1C07F35");
  ASSERT_NE(s.user, nullptr);
  EXPECT_EQ(s.user->userID, "10001");
  EXPECT_NE(s.user, services->user) << "the session gets a copy of the user";
  EXPECT_EQ(posts.count(OpenCasSessionName), 1u);
  EXPECT_NE(manager->mobileRTP(), nullptr);
}

TEST_F(LiveManagerTest, TerminatingClosesThePlayersAndTheSessionOfARoomStillPlaying) {
  enter("12345");
  loginWithMics({mic(0, "880001"), mic(1, "880002")});
  ASSERT_NE(manager->mobileRTP(), nullptr);

  // Posted as an application event instead of calling the manager, so the test also covers the
  // manager's own subscription to it.
  platform::postApplicationEvent(platform::ApplicationEvent::WillTerminate);

  EXPECT_EQ(manager->mobileRTP(), nullptr);
  EXPECT_EQ(services->log->count("engine1.closeMobileRTP"), 1u);
  EXPECT_TRUE(services->sessions[0]->closed);
  EXPECT_EQ(manager->roomMicStatus(), nullptr);
}

TEST_F(LiveManagerTest, BackgroundDropsTheEngineAndClosesTheSessionThenForegroundReopens) {
  enter("12345");
  loginWithMics({mic(0, "880001"), mic(1, "880002"), mic(2, "880003")});
  manager->setCurrentMicIndex(1);
  NotificationLog posts({OpenCasSessionName, StopCasSessionName});

  // Resigning active comes before entering the background, the order in which the platform sends
  // them. The return below is mirrored: foreground first, then active.
  platform::postApplicationEvent(platform::ApplicationEvent::WillResignActive);
  platform::postApplicationEvent(platform::ApplicationEvent::DidEnterBackground);

  EXPECT_EQ(manager->mobileRTP(), nullptr);
  EXPECT_TRUE(services->sessions[0]->closed);
  const int stopped = services->log->indexOf("engine1.closeMobileRTP");
  // Without this check a missing close would give -1, and the comparison that follows would pass
  // for any logged delegate call.
  ASSERT_GE(stopped, 0);
  EXPECT_GT(services->log->indexOf("delegate.didEnterBackground(1)"), stopped) << "told after the engine stopped";
  // The three slots are each told, but neither their order nor other calls recorded in between
  // matter here, hence a superset match instead of an exact list.
  EXPECT_THAT(delegate->calls,
              ::testing::IsSupersetOf({"didEnterBackground(1)", "didEnterBackground(0)", "didEnterBackground(2)"}));
  EXPECT_NE(manager->roomMicStatus(), nullptr) << "the room stays";
  EXPECT_NE(manager->roomChatHistoryManager(), nullptr);
  EXPECT_EQ(manager->currentMicIndex(), 1);
  // The kept room state remembers that its connection is gone, while the slot index stays at 1 so
  // that playback can resume where the user was.
  EXPECT_TRUE(manager->roomMicStatus()->needOpenCas());

  platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
  platform::postApplicationEvent(platform::ApplicationEvent::DidBecomeActive);

  EXPECT_THAT(delegate->calls,
              ::testing::IsSupersetOf({"didEnterForeground(1)", "didEnterForeground(0)", "didEnterForeground(2)"}));
  ASSERT_EQ(services->sessions.size(), 2u) << "reopened whatever the state";
  EXPECT_TRUE(services->sessions[1]->opened);
  EXPECT_NE(manager->mobileRTP(), nullptr) << "a new engine on the new session";
  EXPECT_EQ(services->engines.size(), 2u);
  // The closed session is still held, so the reopen stops it (again) before it opens.
  EXPECT_THAT(posts.names(), ElementsAre(StopCasSessionName, StopCasSessionName, OpenCasSessionName));

  // The observations are back: a new microphone list plays through the new engine.
  services->session()->mics = {mic(0, "880001")};
  // The microphone list is filled in before the login reply and the post, so it is already there
  // when the manager reads it. The play must appear under engine2, since engine1 was closed on the
  // way to the background.
  services->session()->loginSucceeds();
  postMicList();
  EXPECT_EQ(services->log->count("engine2.play(0)"), 1u);
}

TEST_F(LiveManagerTest, BecomingActiveTurnsAllVideoOnWhileAudioFollowsTheUser) {
  enter("12345");
  loginWithMics({mic(0, "880001")});
  manager->setAllPlayerAudioEnable(false);
  manager->enableShowingViewVideo(false);
  // Forgets the calls made by the login and the two switches, so the exact match below sees what
  // resigning active causes and nothing else.
  delegate->calls.clear();
  manager->appWillResignActive();
  EXPECT_THAT(delegate->calls, ElementsAre("didEnableVideoPlayer(0)"));
  manager->appDidBecomeActive();
  const auto calls = engineCalls();
  // Guards the iterator arithmetic below: with fewer than five calls, end() - 5 would point before
  // the start of the vector.
  ASSERT_GE(calls.size(), 5u);
  // The tail ends with switchAllVideo(1) although the test turned the showing video off, and it
  // holds no switchAllAudio(1), because the user's choice of silence is kept.
  EXPECT_THAT(std::vector<std::string>(calls.end() - 5, calls.end()),
              ElementsAre("engine1.switchAllVideo(0)", "engine1.switchAllAudio(0)", "engine1.switchAllAudio(0)",
                          "engine1.switchAllVideo(0)", "engine1.switchAllVideo(1)"));
}

TEST_F(LiveManagerTest, ADisconnectReachesTheDelegateWithTheSessionsDictionary) {
  enter("12345");
  services->session()->disconnects(2);
  ASSERT_EQ(delegate->disconnects.size(), 1u);
  // The pointer form of any_cast answers null when the stored type is not int, so a wrong type
  // fails the assertion below instead of throwing. at() does throw if the key is missing.
  const int* type = std::any_cast<int>(&delegate->disconnects[0].at(keyCasSessionProtocalDiconnectTypeKey));
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(*type, 2);
  EXPECT_TRUE(manager->roomMicStatus()->needOpenCas());
}

TEST_F(LiveManagerTest, AvailableMicUserIdsJoinPreviousCurrentAndNext) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(2, "C")});
  // Around slot 1 the previous slot is 0 and the next is 2, which gives A, then C. Slot 1 has no
  // microphone and leaves no empty entry or stray comma.
  manager->setCurrentMicIndex(1);
  EXPECT_EQ(manager->availableMicUserIDs(), "A,C");
  // Slots wrap around: before slot 0 comes slot 2, so C is now first and is also the left
  // neighbour. Slot 1 on the right is empty and answers nullopt.
  manager->setCurrentMicIndex(0);
  EXPECT_EQ(manager->availableMicUserIDs(), "C,A");
  EXPECT_EQ(manager->leftMicUserID(), "C");
  EXPECT_EQ(manager->rightMicUserID(), std::nullopt);
  EXPECT_EQ(manager->currentMicUserID(), "A");
}

TEST_F(LiveManagerTest, TheValidMicListLeavesOutPerformersWithoutAnId) {
  enter("12345");
  // Two kinds of missing performer: "0" builds a performer whose ID is zero, while the empty
  // string makes mic() attach no performer at all. Both are left out of the valid list, but
  // micNumber still counts all three entries.
  loginWithMics({mic(0, "0"), mic(1, ""), mic(2, "7")});
  const auto valid = manager->getValidMicList();
  ASSERT_EQ(valid.size(), 1u);
  EXPECT_EQ(valid[0]->micIndex, 2);
  EXPECT_EQ(manager->micNumber(), 3u);
}

}  // namespace
}  // namespace livetest
