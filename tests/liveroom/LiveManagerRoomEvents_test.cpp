// The room's events re-posted by the live manager, the gift look-ups, the contacts, the
// receiver lists and sending.
#include <gmock/gmock.h>

#include "LiveManagerFixture.h"
#include "signalling/CqsSession.h"
#include "signalling/PresentGoodsItem.h"

namespace livetest {
namespace {

using ::testing::ElementsAre;

// Despite its name, this returns the user names, in list order. Contacts made with user(c, c) have
// the same text for both; the performers do not.
std::vector<std::string> ids(const QVLiveManager::UserList& users) {
  std::vector<std::string> out;
  for (const auto& u : users) out.push_back(u->userName);
  return out;
}

// A gift event as the session would deliver it. The two users differ in each field, so a test can
// tell whose value was passed on. The date is left unset, which the world gift test uses as its
// incomplete case.
std::shared_ptr<PresentGoodsItem> giftEvent(const std::string& baseGoodId) {
  auto item = std::make_shared<PresentGoodsItem>();
  auto src = std::make_shared<UserItem>();
  src->userID = "1";
  src->userName = "送礼人";
  src->userEquipState = 0x1234;
  auto dst = std::make_shared<UserItem>();
  dst->userID = "2";
  dst->userName = "主播";
  dst->userEquipState = 0x9999;
  item->srcUserItem = src;
  item->dstUserItem = dst;
  item->baseGoodId = baseGoodId;
  item->goodNumber = 3;
  return item;
}

// The catalogue's side of a gift: name, icon and unit, which the event itself does not bring. The
// base id joins the two.
GiftItem catalogueGift(const std::string& id) {
  GiftItem g;
  g.gift_baseGoodId = id;
  g.gift_Name = "玫瑰";
  g.gift_Icon = "http://gift/" + id + ".png";
  g.gift_Unit = "朵";
  return g;
}

// Returns null when the object is empty or of another type, so callers check it before use. The
// pointer leads into the notification, which must stay alive meanwhile; the tests therefore keep
// the recorded list in a local variable.
template <class T>
const T* objectAs(const platform::Notification& n) {
  return std::any_cast<T>(&n.object);
}

// Contacts are kept newest first: C, A, D, E, F, G, H. A is on a microphone and is left out by id,
// since the names differ ("A" and "userA"). The first five of the rest are C to G, so H falls off
// the end.
TEST_F(LiveManagerTest, TheChatAndGiftReceiverListsPutTheShownPerformerFirstAndFiveContacts) {
  enter("12345");
  loginWithMics({mic(0, "A"), mic(1, "B")});
  manager->setCurrentMicIndex(1);
  for (const char* c : {"H", "G", "F", "E", "D", "A", "C"}) manager->addUserItemToContractUserlist(user(c, c));
  // The performers' names in these records are "userA", "userB".
  EXPECT_THAT(ids(manager->chatPanelUserList()), ElementsAre("大家", "userB", "userA", "C", "D", "E", "F", "G"));
  // The entry for everyone belongs to the chat list alone; a gift or a private message needs a
  // single receiver.
  EXPECT_THAT(ids(manager->giftPanelUserList()), ElementsAre("userB", "userA", "C", "D", "E", "F", "G"));
  EXPECT_EQ(ids(manager->privateChatPanelUserList()), ids(manager->giftPanelUserList()));
  EXPECT_EQ(manager->getAllUserRefUserItem()->userID, "0");
}

// An id that is already known keeps its old record, which moves to the front, and the new record
// is dropped. The cut comes when the list passes fifty: the 51st contact shortens it to the ten
// newest, 51 down to 42.
TEST_F(LiveManagerTest, ContactsMoveAnExistingIdToTheFrontAndCutToTenPastFifty) {
  const auto first = user("5", "old record");
  manager->addUserItemToContractUserlist(first);
  manager->addUserItemToContractUserlist(user("6"));
  manager->addUserItemToContractUserlist(user("5", "new record"));
  auto list = manager->getCurrentContactUserlist();
  ASSERT_EQ(list.size(), 2u);
  // Compares pointers, so a new record with the same id would fail here.
  EXPECT_EQ(list[0], first) << "the old record moves to the front";
  manager->cleanContactUserlist();
  for (int i = 1; i <= 51; ++i) manager->addUserItemToContractUserlist(user(std::to_string(i)));
  list = manager->getCurrentContactUserlist();
  ASSERT_EQ(list.size(), 10u);
  EXPECT_EQ(list.front()->userID, "51");
  EXPECT_EQ(list.back()->userID, "42");
}

// In the type field 2 means that the user left and 1 that the user entered. The contact list is
// changed before the user event is passed on, so a listener of the second post already sees the
// shorter list.
TEST_F(LiveManagerTest, ALeavingContactIsRemovedByIdAndAnnouncedBeforeTheUserEnterPost) {
  enter("12345");
  manager->addUserItemToContractUserlist(user("77"));
  NotificationLog posts({QVLiveContactUserListChangedName, QVLiveUserEnterNotificationName});
  // After a reconnect the session hands out a new record for the same user.
  auto leaving = std::make_shared<UserItem>(*user("77"));
  post(kUserEnterOrLeaveIDNotification,
       {{kUserEnterOrLeaveIDNotificationUserItemKey, leaving}, {kUserEnterOrLeaveIDNotificationTypeKey, 2}});
  EXPECT_TRUE(manager->getCurrentContactUserlist().empty());
  EXPECT_THAT(posts.names(), ElementsAre(QVLiveContactUserListChangedName, QVLiveUserEnterNotificationName));
  const auto entries = posts.all(QVLiveUserEnterNotificationName);
  // The re-post carries the session's whole user info as its object, not as its own user info.
  const auto* info = objectAs<platform::UserInfo>(entries[0]);
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->count(kUserEnterOrLeaveIDNotificationUserItemKey));

  // An entry never touches the contacts; a leave of a stranger posts only the entry post.
  manager->addUserItemToContractUserlist(user("78"));
  post(kUserEnterOrLeaveIDNotification,
       {{kUserEnterOrLeaveIDNotificationUserItemKey, std::make_shared<UserItem>(*user("78"))},
        {kUserEnterOrLeaveIDNotificationTypeKey, 1}});
  post(kUserEnterOrLeaveIDNotification,
       {{kUserEnterOrLeaveIDNotificationUserItemKey, std::make_shared<UserItem>(*user("99"))},
        {kUserEnterOrLeaveIDNotificationTypeKey, 2}});
  // User 78 entered and stays a contact; the stranger 99 was not in the list, so its leaving
  // removes nothing.
  EXPECT_EQ(manager->getCurrentContactUserlist().size(), 1u);
  EXPECT_EQ(posts.count(QVLiveContactUserListChangedName), 1u);
  // The leave, the entry and the stranger's leave are each passed on, whether the contacts changed
  // or not.
  EXPECT_EQ(posts.count(QVLiveUserEnterNotificationName), 3u);
}

// Each event starts a catalogue look-up, and the post waits for its answer. A gift the catalogue
// does not know is still posted, with its id but without name, picture address and unit, so
// listeners must be ready for missing keys.
TEST_F(LiveManagerTest, AGiftEventCarriesTheCatalogueGiftAndTheSendersEquipmentTwice) {
  enter("12345");
  services->catalogue["88"] = catalogueGift("88");
  NotificationLog posts({QVLivePresentGoodsNotificationName});
  post(kPresentGoodsID, giftEvent("88"));
  post(kPresentGoodsID, giftEvent("404"));
  EXPECT_EQ(posts.count(QVLivePresentGoodsNotificationName), 0u) << "posted on the catalogue's answer";
  // Answers both waiting look-ups; the posts come in the order of the events, which the indexes
  // below rely on.
  services->answerGiftLookups();
  const auto all = posts.all(QVLivePresentGoodsNotificationName);
  ASSERT_EQ(all.size(), 2u);
  const auto* known = objectAs<platform::UserInfo>(all[0]);
  ASSERT_NE(known, nullptr);
  EXPECT_EQ(std::any_cast<std::string>(known->at(PRESENT_INROOM_GIFT_NAME_KEY)), "玫瑰");
  EXPECT_EQ(std::any_cast<std::string>(known->at(PRESENT_INROOM_GIFT_UNIT_KEY)), "朵");
  // The number is handed over as text: the event's integer 3 arrives as "3".
  EXPECT_EQ(std::any_cast<std::string>(known->at(PRESENT_INROOM_GIFT_NUMBER_KEY)), "3");
  EXPECT_EQ(std::any_cast<std::string>(known->at(PRESENT_INROOM_SRCUSER_NAME_KEY)), "送礼人");
  EXPECT_EQ(std::any_cast<std::string>(known->at(PRESENT_INROOM_DSTUSER_ID_KEY)), "2");
  // std::any_cast by value throws unless the stored type matches exactly, so this also fixes the
  // type as uint64_t.
  EXPECT_EQ(std::any_cast<uint64_t>(known->at(PRESENT_INROOM_SRCUSEREQUIPSTATE_KEY)), 0x1234u);
  EXPECT_EQ(std::any_cast<uint64_t>(known->at(PRESENT_INROOM_DSTUSEREQUIPSTATE_KEY)), 0x1234u);
  const auto* unknown = objectAs<platform::UserInfo>(all[1]);
  ASSERT_NE(unknown, nullptr);
  for (const char* key : {PRESENT_INROOM_GIFT_NAME_KEY, PRESENT_INROOM_GIFT_URL_KEY, PRESENT_INROOM_GIFT_UNIT_KEY}) {
    EXPECT_EQ(unknown->count(key), 0u) << key;
  }
  EXPECT_EQ(std::any_cast<std::string>(unknown->at(PRESENT_INROOM_GIFT_ID_KEY)), "404");
}

// An answer counts only for the room that was current when its look-up began. Without this check a
// gift from the old room would appear in the new one.
TEST_F(LiveManagerTest, GiftAnswersForALeftOrSwitchedRoomAreDropped) {
  enter("12345");
  services->catalogue["88"] = catalogueGift("88");
  NotificationLog posts({QVLivePresentGoodsNotificationName, QVLiveGotPresentMessageNotificationName});
  post(kPresentGoodsID, giftEvent("88"));
  manager->setCurrentRoomItem(room("23456"), std::nullopt);  // switched before the answer
  services->answerGiftLookups();
  EXPECT_EQ(posts.count(QVLivePresentGoodsNotificationName), 0u);

  // Connects the new room, after which its own gifts pass; this shows that the earlier answer was
  // dropped for its room and not for good.
  manager->updateCurrentRoomItem(room("23456"), true);
  post(kPresentGoodsID, giftEvent("88"));
  services->answerGiftLookups();
  EXPECT_EQ(posts.count(QVLivePresentGoodsNotificationName), 1u) << "the new room's own gift";

  // Same room this time, but the players are closed before the answer comes, so the count must
  // stay at 1.
  post(kPresentGoodsID, giftEvent("88"));
  manager->closeAllPlayers();
  services->answerGiftLookups();
  EXPECT_EQ(posts.count(QVLivePresentGoodsNotificationName), 1u);
}

// The post needs both a date and a catalogue entry. The second event has no date and the third an
// unknown id, so of three events one is posted.
TEST_F(LiveManagerTest, AWorldGiftIsPostedOnlyWhenEverythingToShowIsThere) {
  enter("12345");
  services->session()->loginSucceeds();
  services->catalogue["88"] = catalogueGift("88");
  NotificationLog posts({QVLiveGotPresentMessageNotificationName});
  auto world = giftEvent("88");
  world->presentDateDesc = "12.16 10:00:00";
  post(kWorldGiftPresent, world);
  auto undated = giftEvent("88");
  post(kWorldGiftPresent, undated);
  auto unknown = giftEvent("404");
  unknown->presentDateDesc = "12.16 10:00:00";
  post(kWorldGiftPresent, unknown);
  post(kWorldGiftPresentNotification, {});  // no item: the property keeps its value
  // The status holds the latest item from the moment its event comes in, before the look-up is
  // answered and even if it is not posted later.
  EXPECT_EQ(manager->roomMicStatus()->presentItem().get(), unknown);
  services->answerGiftLookups();
  const auto all = posts.all(QVLiveGotPresentMessageNotificationName);
  ASSERT_EQ(all.size(), 1u);
  const auto* item = all[0].value<QVRoomMicStatus::PresentPtr>(LIVEMANAGER_PRESENT_ITEM_KEY);
  ASSERT_NE(item, nullptr);
  // The same object is passed on, not a copy with equal content.
  EXPECT_EQ(*item, world);
}

TEST_F(LiveManagerTest, TheSessionsEventsAreRepostedUnderTheLiveRoomsNames) {
  enter("12345");
  services->session()->loginSucceeds();
  // Created after the login, so that posts made while logging in do not enter the expected list.
  NotificationLog posts({QVLiveUserStatusChangedNotificationName, QVLiveVideoTypeCountChangedNotificationName,
                         QVLiveGotSystemMessageNotificationName, QVLiveInsufficientFundNotificationName,
                         QVLiveGotNewFlowerNotificationName, QVLivePresentFlowersNotificationName,
                         QVLiveSendDailyVotesGiftSuccessNotificationName, QVLiveSendDailyVotesGiftFailNotificationName,
                         QVLiveReceiveDailyVotesGiftNotificationName, QVLiveRoomUserListChangedNotificationName,
                         QVLiveRoomWaitMicUserListChangedNotificationName, QVLiveGotMicUsersNotificationName,
                         QVLiveContactUserListChangedName});
  post(kUserStateChangedNotification);
  post(kVideoTypeCountChangedNotification);  // no user info: nothing
  post(kVideoTypeCountChangedNotification, {{kVideoTypeCountChangedKey, 2}});
  // A system message without user info has no text to show and is dropped, like the video count
  // above.
  post(kSystemMsgIDNotification);
  post(kSystemMsgIDNotification, {{kSystemMsgIDNotificationMsgKey, std::string("公告")}});
  post(kInsufficientFundNotification);
  post(kGetNewFlowerNumberNotification);
  post(kPresentFlowersIDNotification);  // posted anyway, without object
  post(kISendDailyVotesGiftSuccessNotification, {{"k", 1}});
  // Built by hand because the fixture's post() sends no object, and this event carries its reason
  // there.
  platform::Notification failed;
  failed.name = kISendDailyVotesGiftFailNotification;
  failed.object = std::string("余额不足");
  platform::NotificationCenter::defaultCenter().post(failed);
  post(kIReceiveDailyVotesGiftNotification);
  post(kUserListChangedNotification);
  post(kWaitMicUserListChangedNotification);
  // One microphone list gives two posts, the microphone users and then the contacts. So 14 events,
  // less the 2 dropped, plus this extra one, make the 13 names expected.
  postMicList();
  EXPECT_THAT(posts.names(),
              ElementsAre(QVLiveUserStatusChangedNotificationName, QVLiveVideoTypeCountChangedNotificationName,
                          QVLiveGotSystemMessageNotificationName, QVLiveInsufficientFundNotificationName,
                          QVLiveGotNewFlowerNotificationName, QVLivePresentFlowersNotificationName,
                          QVLiveSendDailyVotesGiftSuccessNotificationName, QVLiveSendDailyVotesGiftFailNotificationName,
                          QVLiveReceiveDailyVotesGiftNotificationName, QVLiveRoomUserListChangedNotificationName,
                          QVLiveRoomWaitMicUserListChangedNotificationName, QVLiveGotMicUsersNotificationName,
                          QVLiveContactUserListChangedName));
  EXPECT_FALSE(posts.all(QVLivePresentFlowersNotificationName)[0].object.has_value());
  const auto fails = posts.all(QVLiveSendDailyVotesGiftFailNotificationName);
  const auto* text = objectAs<std::string>(fails[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, "余额不足");
  // The session's user info goes along unchanged under the new name.
  EXPECT_EQ(posts.all(QVLiveSendDailyVotesGiftSuccessNotificationName)[0].userInfo.count("k"), 1u);
}

// Each round logs in, loses the connection and connects again. If the manager added its handlers
// anew each time without removing the old ones, the single change below would be posted several
// times.
TEST_F(LiveManagerTest, AfterSeveralReconnectsOneListChangeIsHandledOnce) {
  enter("12345");
  for (int i = 0; i < 3; ++i) {
    services->session()->loginSucceeds();
    services->session()->disconnects(1);
    manager->updateCurrentRoomItem(room("12345"), true);
  }
  services->session()->loginSucceeds();
  // Recording starts after the last login, so the counts hold just the two events posted next.
  NotificationLog posts({QVLiveRoomUserListChangedNotificationName, QVLiveUserStatusChangedNotificationName});
  post(kUserListChangedNotification);
  post(kUserStateChangedNotification);
  EXPECT_EQ(posts.count(QVLiveRoomUserListChangedNotificationName), 1u);
  EXPECT_EQ(posts.count(QVLiveUserStatusChangedNotificationName), 1u);
}

// Without a room there is no session: the message goes nowhere and the kick returns false. The
// session's record below begins with its opening, so nothing was saved up and sent later.
TEST_F(LiveManagerTest, SendingPassesEachActionToTheSessionUnchanged) {
  manager->sendMessage("no room", 1, false);
  EXPECT_FALSE(manager->kickUserOutRoomWithUserId("9", "r"));
  enter("12345");
  services->session()->flowers = 7;
  manager->sendMessage("你好", 880001, true);
  manager->presentGoodsWithGoodId(5, 88, 3, 880001, false);
  // 1 shifted by 40 is 1099511627776, too large for 32 bits; it arrives whole only if the id stays
  // 64 bits wide all the way.
  manager->presentDailyVotesGoodsWithGoodId(int64_t{1} << 40, 88, 1, 880001);
  // The order of the arguments changes on the way: the manager takes the user first and the number
  // second, the session the number first, hence presentFlowers(2,880001).
  manager->sendFlowerToUserWithUseId(880001, 2);
  EXPECT_TRUE(manager->kickUserOutRoomWithUserId("9", "刷屏"));
  EXPECT_TRUE(manager->controlUserSendTextWithUserId("9", false));
  // Reads the session's value of 7 and leaves no entry in the log.
  EXPECT_EQ(manager->flowerNumber(), 7);
  EXPECT_THAT(
      services->log->starting("session1."),
      ElementsAre("session1.open", "session1.sendMessage(你好,880001,1)", "session1.presentGoods(5,88,3,880001,0)",
                  "session1.presentDailyVotes(1099511627776,88,1,880001)", "session1.presentFlowers(2,880001)",
                  "session1.kick(9,刷屏)", "session1.enable(0,9)"));
}

}  // namespace
}  // namespace livetest
