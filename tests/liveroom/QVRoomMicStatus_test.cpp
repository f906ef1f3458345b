// The room state: its record, its session, its slots and its relays.
#include "liveroom/QVRoomMicStatus.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "LiveRoomDoubles.h"
#include "dataservice/UserManager.h"
#include "liveroom/LiveRoomNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/TestMainLoop.h"
#include "signalling/CqsSession.h"

namespace livetest {
namespace {

using ::testing::ElementsAre;

// Each test gets its own loop, fake services and password map. States live in the test bodies, so
// they are gone before these members, which matters because the password lookup given to them
// holds the fixture's `this`.
class RoomStateTest : public ::testing::Test {
 protected:
  // The lookup searches `passwords` when it is called, not when the state is made, so what counts
  // is the map's content at that moment.
  std::shared_ptr<QVRoomMicStatus> make(std::shared_ptr<QVRoomItem> r = room("12345")) {
    return QVRoomMicStatus::initWithRoomItem(services, std::move(r), std::nullopt,
                                             [this](const std::string& id) -> std::optional<std::string> {
                                               auto it = passwords.find(id);
                                               // An id with no entry answers nullopt, which keeps
                                               // "nothing typed" apart from an empty password.
                                               if (it == passwords.end()) return std::nullopt;
                                               return it->second;
                                             });
  }
  // Tests check the effects right after this call without running the loop, so they rely on
  // observers being called inside the post.
  void post(const std::string& name, platform::UserInfo info = {}) {
    platform::NotificationCenter::defaultCenter().post(name, nullptr, std::move(info));
  }

  // Declared first, so the main loop is there before the services are made and goes away after
  // them.
  platform::TestMainLoop loop;
  std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
  std::map<std::string, std::string> passwords;
};

// Before any session or placement, every getter must still answer: sizes fall back to defaults,
// pointers are null, and status and flags are zero or false.
TEST_F(RoomStateTest, ANewRoomStateHasThreeEmptySlotsAndNeedsASession) {
  const auto state = make();
  EXPECT_TRUE(state->needOpenCas());
  EXPECT_TRUE(state->micList().empty());
  for (int32_t slot : {0, 1, 2}) {
    EXPECT_EQ(state->micUserItemInMicIndex(slot), nullptr);
    EXPECT_EQ(state->videoSizeInMicIndex(slot), (VideoSize{256, 210}));
    EXPECT_EQ(state->actualVideoSizeInMicIndex(slot), (VideoSize{320, 240}));
    EXPECT_FALSE(state->isStandardSizeInMicIndex(slot));
    EXPECT_EQ(state->micUserStatusInMicIndex(slot), 0);
    EXPECT_FALSE(state->hasUserInMicIndex(slot));
  }
  // Without a session the key reads 0, while the address and the media list read nullopt, so
  // callers test the two kinds differently.
  EXPECT_EQ(state->sessionKey(), 0);
  EXPECT_EQ(state->cmsAddr(), std::nullopt);
  EXPECT_EQ(state->mediaConfigList(), std::nullopt);
  EXPECT_EQ(state->getUserItemWithUserId("5"), nullptr);
}

// The functions are static and no state is made here, so the number of occupied slots cannot enter
// the result. On the ring of 0, 1, 2, one step back from 0 gives 2 and one step on from 2 gives 0.
TEST_F(RoomStateTest, TheRingWrapsWhateverTheNumberOfMicrophones) {
  EXPECT_EQ(QVRoomMicStatus::getLastMicIndex(0), 2);
  EXPECT_EQ(QVRoomMicStatus::getNextMicIndex(2), 0);
  EXPECT_EQ(QVRoomMicStatus::getLastMicIndex(1), 0);
  // The placement tests pass this same key, the prefix followed by the slot number, to
  // updateMicItem.
  EXPECT_EQ(QVRoomMicStatus::getMicKeyWithMicIndex(2), "MIC_ITEM_KEY2");
}

// A refused opening must leave needOpenCas true, otherwise nothing would show that the room still
// lacks its session.
TEST_F(RoomStateTest, OpeningWithoutNetworkMakesNoSessionAndPostsNothing) {
  services->network = false;
  const auto state = make();
  NotificationLog posts({OpenCasSessionName, StopCasSessionName});
  state->openCasSession();
  EXPECT_TRUE(services->sessions.empty());
  EXPECT_TRUE(posts.names().empty());
  EXPECT_TRUE(state->needOpenCas());
}

// openCasSession replaces a session rather than keeping it: the stop is posted before the open, so
// a listener never hears of two open sessions at once.
TEST_F(RoomStateTest, OpeningWhileASessionIsHeldStopsItFirst) {
  const auto state = make();
  state->openCasSession();
  // Made after the first opening, so that opening's own post is not in the list.
  NotificationLog posts({OpenCasSessionName, StopCasSessionName});
  state->openCasSession();
  EXPECT_THAT(posts.names(), ElementsAre(StopCasSessionName, OpenCasSessionName));
  EXPECT_TRUE(services->sessions[0]->closed);
  EXPECT_TRUE(services->sessions[1]->opened);
}

// Opening over a held session posts one stop and one open, as the test above shows. A login change
// adds a further stop in front and the reopen notice at the end, which listeners get only once the
// new session is announced.
TEST_F(RoomStateTest, ALoginChangeWhileASessionIsHeldPostsStopStopOpenReopen) {
  const auto state = make();
  state->openCasSession();
  NotificationLog posts({OpenCasSessionName, StopCasSessionName, QVLiveCASReopenNotificationName});
  post(UserLoginSuccessNotification);
  EXPECT_THAT(posts.names(),
              ElementsAre(StopCasSessionName, StopCasSessionName, OpenCasSessionName, QVLiveCASReopenNotificationName));
  ASSERT_EQ(services->sessions.size(), 2u);
  // Logging out counts as a change of login too: the room opens a third session instead of staying
  // without one.
  post(NSUserLogOutNoticication);
  EXPECT_EQ(services->sessions.size(), 3u);
}

// The typed password is found by room id, here "12345" giving "1234", and ends up in both records.
// The records must be separate objects, so that a write to the session's one cannot alter the room
// state.
TEST_F(RoomStateTest, TheSessionGetsACopyOfTheRecordWithTheTypedPassword) {
  passwords["12345"] = "1234";
  const auto state = make();
  state->openCasSession();
  const auto& s = *services->session();
  ASSERT_NE(s.room, nullptr);
  EXPECT_EQ(s.room->roomPwd, "1234");
  EXPECT_NE(s.room, state->currentRoomItem()) << "never the room state's own record";
  EXPECT_EQ(state->currentRoomItem()->roomPwd, "1234");
}

// The first call finds no session and opens one. Once the login has succeeded, the same call only
// posts the recover notice, so the count of sessions stays at 1.
TEST_F(RoomStateTest, ConnectingWithNoAfterLoginRecoversAndKeepsTheSession) {
  const auto state = make();
  state->updateRoomInfo(room("12345"), false);
  services->session()->loginSucceeds();
  EXPECT_FALSE(state->needOpenCas());
  NotificationLog posts({QVLiveRecoverCurrentPlayNotificationName, OpenCasSessionName});
  state->updateRoomInfo(room("12345"), false);
  EXPECT_THAT(posts.names(), ElementsAre(QVLiveRecoverCurrentPlayNotificationName));
  EXPECT_EQ(services->sessions.size(), 1u);
}

// Unlike openCasSession, updateRoomInfo does not replace a session that is still waiting for its
// login. Only after the disconnect does the third call open another, so the count goes 1, 1, 2.
TEST_F(RoomStateTest, ASecondAddressAnswerWhileConnectingOpensNoSecondSession) {
  const auto state = make();
  state->updateRoomInfo(room("12345"), false);
  state->updateRoomInfo(room("12345"), false);
  EXPECT_EQ(services->sessions.size(), 1u);
  services->session()->disconnects(1);
  state->updateRoomInfo(room("12345"), false);
  EXPECT_EQ(services->sessions.size(), 2u) << "after the loss a new one";
}

// Two records fail here: one made without a chat server, and one whose server has an empty port.
// Neither may lead to a session.
TEST_F(RoomStateTest, ARecordWithoutAChatServerIsNotConnected) {
  const auto state = make(room("12345", "A", false));
  state->updateRoomInfo(room("12345", "A", false), false);
  auto noPort = room("12345");
  noPort->casSvrItem->svrPort.clear();
  state->updateRoomInfo(noPort, false);
  EXPECT_TRUE(services->sessions.empty());
}

// Records are matched by roomId. For the same id, a record without a picture loses to the held
// name and picture, even though it brings a name of its own. The merge must not write into the
// caller's object.
TEST_F(RoomStateTest, TheSameRoomWithoutAPictureKeepsTheHeldNameAndPicture) {
  const auto state = make(room("12345", "老名字"));
  auto bare = std::make_shared<QVRoomItem>();
  bare->roomId = "12345";
  bare->roomName = "新名字";
  state->setCurrentRoomItem(bare);
  EXPECT_EQ(state->currentRoomName(), "老名字");
  EXPECT_EQ(state->currentRoomIconUrlString(), "http://pic/12345.png");
  EXPECT_FALSE(bare->roomIcon) << "the caller's record is not changed";
  // With another id nothing is carried over: the name becomes empty instead of staying that of
  // room 12345.
  auto other = std::make_shared<QVRoomItem>();
  other->roomId = "999";
  state->setCurrentRoomItem(other);
  EXPECT_EQ(state->currentRoomName(), "");
  EXPECT_EQ(state->currentRoomID(), "999");
}

// This overload takes the record by value fields and merges them one by one. The first call has no
// name, so it updates userNumber but records no visit; the second has one and records exactly one.
TEST_F(RoomStateTest, RoomInformationSkipsEmptyValuesAndRecordsVisitsOfNamedRooms) {
  const auto state = make();
  QVRoomItem info;
  info.roomId = "12345";
  info.roomDesc = "";
  info.userNumber = "88";
  state->updateRoomInfo(info);
  EXPECT_EQ(state->currentRoomDescription(), "");
  EXPECT_EQ(state->currentRoomItem()->userNumber, "88");
  EXPECT_TRUE(services->visits.empty()) << "no name, no visit";
  info.roomName = "房间";
  info.roomDesc = "新描述";
  state->updateRoomInfo(info);
  EXPECT_EQ(state->currentRoomDescription(), "新描述");
  ASSERT_EQ(services->visits.size(), 1u);
  EXPECT_EQ(services->visits[0].roomName, "房间");
}

// The slot and its observable property part ways here: after emptying, micUserItemInMicIndex
// answers null while the property still holds the last item. Code that asks whether a slot is
// taken must use the getter, since observers are not told of the emptying.
TEST_F(RoomStateTest, EmptyingASlotAnnouncesNothingAndKeepsTheProperty) {
  const auto state = make();
  int changes = 0;
  // Only the address of this variable matters: it is the key under which the observer is
  // registered.
  const int observer = 0;
  state->micItemProperty(1).addObserver(&observer, [&](const auto&, const auto&) { ++changes; });
  state->updateMicItem(mic(1, "B"), 1, "MIC_ITEM_KEY1");
  ASSERT_EQ(changes, 1);
  const auto placed = state->micUserItemInMicIndex(1);
  state->setMicUserNoneInMicIndex(1);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(state->micItemProperty(1).get(), placed);
  EXPECT_EQ(state->micUserItemInMicIndex(1), nullptr);
  EXPECT_EQ(state->getMicUserIDInMicIndex(1), std::nullopt);
  EXPECT_EQ(state->micUserStatusInMicIndex(1), 0);
  state->setMicIsPlaying(true, 1);  // a setting on an empty slot does nothing
  EXPECT_FALSE(state->isPlayingInMicIndex(1));
}

// Placing equal data twice still makes two items and two calls, so observers cannot take a call as
// proof of a different user. The old value of the second call is the very object that was new in
// the first.
TEST_F(RoomStateTest, ObserversHearOldAndNewValuesInsideTheChange) {
  const auto state = make();
  std::vector<std::pair<QVRoomMicStatus::MicUserPtr, QVRoomMicStatus::MicUserPtr>> seen;
  const int observer = 0;
  state->micItemProperty(0).addObserver(&observer, [&](const auto& o, const auto& n) { seen.emplace_back(o, n); });
  state->updateMicItem(mic(0, "A"), 0, "MIC_ITEM_KEY0");
  state->updateMicItem(mic(0, "A"), 0, "MIC_ITEM_KEY0");
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, nullptr);
  EXPECT_EQ(seen[1].first, seen[0].second);
  EXPECT_NE(seen[1].second, seen[0].second) << "a new item for each placement";
  // Removal goes by the observer's key, so a third placement leaves the count at 2.
  state->removeAllObservers(&observer);
  state->updateMicItem(mic(0, "A"), 0, "MIC_ITEM_KEY0");
  EXPECT_EQ(seen.size(), 2u);
}

// Indexes other than 0 to 2 are ignored on writing and answer the empty-slot defaults on reading,
// so callers may pass a stray index without checking it first.
TEST_F(RoomStateTest, SlotsOutsideTheRingAreNoSlots) {
  const auto state = make();
  state->updateMicItem(mic(3, "X"), 3, "MIC_ITEM_KEY3");
  state->updateMicItem(mic(-1, "X"), -1, "MIC_ITEM_KEY-1");
  state->setMicIsPlaying(true, 5);
  EXPECT_FALSE(state->isPlayingInMicIndex(-1));
  EXPECT_EQ(state->micUserItemInMicIndex(3), nullptr);
  EXPECT_EQ(state->videoSizeInMicIndex(7), (VideoSize{256, 210}));
}

// cleanAll posts the stop even when no session was opened, and also ends the relaying of room
// notifications. The relay comes back only through addNotificationObserver, so the same post
// counts 0 before that call and 1 after it.
TEST_F(RoomStateTest, CleanAllClosesAndStopsFollowingEvenWithoutASession) {
  const auto state = make();
  NotificationLog posts({StopCasSessionName, QVLiveChangedLeftMicToCurrentNotificationName});
  state->cleanAll(nullptr);
  EXPECT_THAT(posts.names(), ElementsAre(StopCasSessionName));
  post(ChangeLeftMicToCurrentMicNotificationName);
  EXPECT_EQ(posts.count(QVLiveChangedLeftMicToCurrentNotificationName), 0u);
  state->addNotificationObserver();
  post(ChangeLeftMicToCurrentMicNotificationName);
  EXPECT_EQ(posts.count(QVLiveChangedLeftMicToCurrentNotificationName), 1u);
}

// The type given to disconnects, here 3, must come through unchanged, and needOpenCas turns true
// again although the login had succeeded.
TEST_F(RoomStateTest, ADisconnectMarksTheRoomAndPostsTheDictionary) {
  const auto state = make();
  state->openCasSession();
  services->session()->loginSucceeds();
  NotificationLog posts({QVLiveCASDidDisconnectNotificationName});
  services->session()->disconnects(3);
  EXPECT_TRUE(state->needOpenCas());
  ASSERT_EQ(posts.count(QVLiveCASDidDisconnectNotificationName), 1u);
  const auto posted = posts.all(QVLiveCASDidDisconnectNotificationName);
  // The dictionary travels as the notification's object, not as its user info. any_cast matches
  // exact types, so both the UserInfo and the int inside it must be stored as just those types.
  const auto* dict = std::any_cast<platform::UserInfo>(&posted[0].object);
  ASSERT_NE(dict, nullptr);
  EXPECT_EQ(std::any_cast<int>(dict->at(keyCasSessionProtocalDiconnectTypeKey)), 3);
}

TEST_F(RoomStateTest, TheListGettersReadTheSessionAndAnswerNoneForEmptyLists) {
  const auto state = make();
  state->openCasSession();
  EXPECT_TRUE(state->usersList().empty());
  // Set after the opening and seen at once: the getters read the session on each call and keep no
  // copy.
  services->session()->users = {user("1"), user("2")};
  EXPECT_EQ(state->usersList().size(), 2u);
  services->session()->addr = "10.0.0.5";
  EXPECT_EQ(state->cmsAddr(), "10.0.0.5");
  EXPECT_EQ(state->cmsPort(), std::nullopt);
  // The user id comes first here and the count second, while the session is called with the count
  // first, hence (2,5) in the log.
  state->sendFlowerToUserWithUseId(5, 2);
  state->updateMicItem(mic(1, "5"), 1, "MIC_ITEM_KEY1");
  // Holds the old record across the rename. The state must swap in a new record instead of editing
  // this one, since others may still be reading it.
  const auto before = state->micUserItemInMicIndex(1)->micUser;
  state->updateUserOnMicInfo(*user("5", "新名"));
  EXPECT_EQ(state->getMicUserNameInMicIndex(1), "新名");
  EXPECT_EQ(before->speakUserItem->userName, "user5") << "the snapshot record is not changed";
  EXPECT_EQ(services->log->count("session1.presentFlowers(2,5)"), 1u);
  EXPECT_EQ(services->log->count("session1.rename(5,新名)"), 1u);
}

}  // namespace
}  // namespace livetest
