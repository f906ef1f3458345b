// The room's information tab: its list and fold against the room's changes, the per-user
// actions with their decision table, and the header's collect and report buttons.
#include <gtest/gtest.h>

#include "dataservice/UserManager.h"
#include "platform/NotificationCenter.h"
#include "roomchat/RoomChatTestEnvironment.h"
#include "roomchat/roominfo/QVRoomInfoLiteTab.h"
#include "roomkit/RoomNotifications.h"

namespace {

namespace ui = platform::ui;

// Plays the room screen and keeps what the tab reports. Users are stored by id and the follow
// state as a plain integer, so that results compare directly with literals.
class AudienceRoomScreen : public QVRoomInfoLiteViewControllerDelegate {
 public:
  std::vector<int64_t> counts;
  std::vector<std::string> gifts, texts;
  std::vector<int32_t> follows;
  void receiveUserListChangedWithCount(int64_t count) override { counts.push_back(count); }
  void receiveSendGiftActionToUser(const std::shared_ptr<const UserItem>& user) override {
    gifts.push_back(user->userID);
  }
  void receiveSendTxtActionToUser(const std::shared_ptr<const UserItem>& user) override {
    texts.push_back(user->userID);
  }
  void receiveFollowRoomButtonPressedWithButtonType(RoomFollowState type) override {
    follows.push_back(static_cast<int32_t>(type));
  }
};

// Builds a member list in the given order. These users may send text, so a test that needs a
// forbidden one makes it with roomUser and a false flag.
RoomMembers::UserList usersNamed(const std::vector<std::string>& ids) {
  RoomMembers::UserList list;
  for (const auto& id : ids) list.push_back(roomUser(id));
  return list;
}

// Reduces the rows to their ids in display order, so one comparison checks membership and order
// together.
std::vector<std::string> idsOf(const RoomAudienceList& list) {
  std::vector<std::string> ids;
  for (const auto& row : list.rows()) ids.push_back(row->userID);
  return ids;
}

// Shows the tab as the window's root with three users in the room and nobody logged in. Tests
// change the member list to play the server's announcements and advance the loop to let
// confirmation times run out.
class RoomInfoTabTest : public ::testing::Test {
 protected:
  RoomChatTestEnvironment env;
  std::shared_ptr<AudienceRoomScreen> screen = std::make_shared<AudienceRoomScreen>();
  std::shared_ptr<QVRoomInfoLiteTab> tab;

  void SetUp() override {
    // Set before the tab is made, so the first list it shows already holds these three.
    env.members->users = usersNamed({"101", "102", "103"});
    tab = QVRoomInfoLiteTab::make(env.context);
    tab->setDelegate(screen);
    env.window->setRootViewController(tab);
    env.loop.runUntilIdle();
    // Rows follow the room only while the tab counts as shown, so the tests depend on this.
    ASSERT_TRUE(tab->isRoomInfoViewAppear());
  }
  std::shared_ptr<RoomUserListTableCell> cellAt(int row) {
    return std::dynamic_pointer_cast<RoomUserListTableCell>(
        tab->listTableView()->cellForRowAtIndexPath(ui::IndexPath{0, row}));
  }
  // No alert and an alert without a title label both give an empty string, so tests can compare
  // without checking for null first.
  std::string alertTitle() {
    auto alert = tab->lastAlert();
    return alert && alert->titleLabel() ? alert->titleLabel()->text() : std::string();
  }
};

TEST_F(RoomInfoTabTest, RowsFollowTheRoomWhileShownAndAHiddenTabOnlyCounts) {
  EXPECT_EQ(idsOf(tab->audience()), (std::vector<std::string>{"101", "102", "103"}));
  ASSERT_TRUE(cellAt(1));
  EXPECT_EQ(cellAt(1)->userIDLabel()->text(), "102");

  // A hidden tab still passes the new count to the room screen, here 5, but its own rows stay at
  // the 3 it had.
  tab->viewDidDisappear(false);
  env.members->setUsers(usersNamed({"101", "102", "103", "104", "105"}));
  EXPECT_EQ(screen->counts.back(), 5);
  EXPECT_EQ(tab->audience().count(), 3u);

  // Shown again: nothing changes until the next change arrives.
  tab->viewDidAppear(false);
  EXPECT_EQ(tab->audience().count(), 3u);
  // This change brings all the missed users at once: the rows go from 3 to 6, not to 4.
  env.members->setUsers(usersNamed({"101", "102", "103", "104", "105", "106"}));
  EXPECT_EQ(screen->counts.back(), 6);
  EXPECT_EQ(tab->audience().count(), 6u);
  EXPECT_EQ(tab->listTableView()->numberOfRowsInSection(0), 6);
}

TEST_F(RoomInfoTabTest, AnEmptyRoomSaysSoUntilSomeoneArrives) {
  env.members->setUsers({});
  EXPECT_EQ(screen->counts.back(), 0);
  ASSERT_TRUE(tab->emptyLabel());
  EXPECT_EQ(tab->emptyLabel()->text(), "当前无用户");
  EXPECT_EQ(tab->emptyLabel()->tag(), QVRoomInfoLiteTab::kEmptyLabelTag);
  EXPECT_TRUE(tab->emptyLabel()->superview());
  env.members->setUsers(usersNamed({"201"}));
  // The label is taken out of the view tree, not just hidden, and the tab keeps the object.
  EXPECT_FALSE(tab->emptyLabel()->superview());
}

TEST_F(RoomInfoTabTest, TheFoldFollowsItsUserAndGoesWhenTheUserLeaves) {
  // Row 2 is user 103. The tests below change the list around this user to show that the fold is
  // tied to the user and not to the row number.
  tab->didSelectRowAtIndexPath(*tab->listTableView(), ui::IndexPath{0, 2});
  EXPECT_EQ(tab->audience().currentSelectedIndex(), 2);
  EXPECT_EQ(tab->listTableView()->rectForRowAtIndexPath(ui::IndexPath{0, 2}).size.height,
            RoomAudienceList::kFoldedOutHeight);
  // 103 moves to the top: the fold goes with it.
  env.members->setUsers(usersNamed({"103", "104", "101", "102"}));
  EXPECT_EQ(tab->audience().currentSelectedIndex(), 0);
  ASSERT_TRUE(cellAt(0));
  EXPECT_FALSE(cellAt(0)->extendView()->isHidden());
  // Row 2 now holds 101, which must not inherit the fold that this position had before.
  EXPECT_TRUE(cellAt(2)->extendView()->isHidden());
  // 103 leaves: no row stays folded out.
  env.members->setUsers(usersNamed({"104", "101", "102"}));
  EXPECT_EQ(tab->audience().currentSelectedIndex(), -1);
  for (int row = 0; row < 3; ++row) EXPECT_TRUE(cellAt(row)->extendView()->isHidden()) << row;
  // Tapping the folded-out row folds it in.
  tab->didSelectRowAtIndexPath(*tab->listTableView(), ui::IndexPath{0, 1});
  tab->didSelectRowAtIndexPath(*tab->listTableView(), ui::IndexPath{0, 1});
  EXPECT_EQ(tab->audience().currentSelectedIndex(), -1);
  // Folding in by a second tap clears the selected user as well as the index.
  EXPECT_FALSE(tab->audience().selectedUserItem());
}

// The forbid and kick decisions, in the order they are tested.
TEST_F(RoomInfoTabTest, ForbidAndKickDecisionTable) {
  const std::string guest = "12345678901";  // 11 characters
  // User 300 is the one who logs in below, so it serves as the own user. User 102 starts out
  // forbidden, so the same action on it asks for the opposite: forbid(102,0).
  env.members->setUsers({roomUser("101"), roomUser("102", 0, false), roomUser(guest), roomUser("300")});
  // One decision: who acts on whom, what the server would answer, and what must follow. The calls
  // show whether the request reached the session at all.
  struct Case {
    const char* what;
    bool loggedIn;
    std::string target;
    bool granted;
    bool kick;
    std::string alert;   // title of the alert shown, or empty
    std::string bubble;  // the bubble, or empty
    std::vector<std::string> calls;
  };
  // Login is tested first, then the own user, then a guest as the target, and only then is the
  // session asked. The first six rows therefore expect no call even though the request would be
  // granted.
  const std::vector<Case> cases = {
      {"guest forbids", false, "101", true, false, "温馨提示", "", {}},
      {"guest kicks", false, "101", true, true, "温馨提示", "", {}},
      {"own user (may chat)", true, "300", true, false, "无权限对此用户禁言", "", {}},
      {"own user kicked", true, "300", true, true, "无权限将此用户踢出房间", "", {}},
      {"a guest forbidden", true, guest, true, false, "无法将游客禁言", "", {}},
      {"a guest kicked", true, guest, true, true, "无法将游客踢出房间", "", {}},
      {"forbid refused", true, "101", false, false, "无权限对此用户禁言", "", {"forbid(101,1)"}},
      {"allow refused", true, "102", false, false, "无权限对此用户解除禁言", "", {"forbid(102,0)"}},
      {"kick refused", true, "101", false, true, "无权限将此用户踢出房间", "", {"kick(101,扰乱房间秩序)"}},
      {"forbidden", true, "101", true, false, "", "禁止文本聊天成功", {"forbid(101,1)"}},
      {"allowed again", true, "102", true, false, "", "解除禁止文本聊天成功", {"forbid(102,0)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh tab each time, the room's list as it was.
    env.members->calls.clear();
    // Both answers are set together; the kick flag of the case decides which one is used.
    env.members->grantForbid = env.members->grantKick = c.granted;
    if (c.loggedIn) {
      env.logIn("300");
    } else {
      UserManager::shareUserManager().setIsLogin(false);
    }
    auto fresh = QVRoomInfoLiteTab::make(env.context);
    env.window->setRootViewController(fresh);
    env.loop.runUntilIdle();
    // The row is looked up by id, so a case does not depend on the order of the list.
    const auto row = fresh->audience().rowOfUser(c.target);
    ASSERT_TRUE(row);
    const auto user = fresh->audience().userAt(*row);
    // Taken before the action, because the item is the one the list holds and its flag may be
    // changed in place.
    const bool couldChat = user->canSendTextMessage();
    // The actions take a cell as an argument, and one made on the spot will do because no case
    // checks it.
    auto cell = RoomUserListTableCell::make("row");
    if (c.kick) {
      fresh->kickUserOutRoomWithUserItem(user, *cell);
    } else {
      fresh->forbidUserTalkWithUserItem(user, *cell);
    }
    auto alert = fresh->lastAlert();
    EXPECT_EQ(alert && alert->titleLabel() ? alert->titleLabel()->text() : "", c.alert);
    EXPECT_EQ(bubbleText(*fresh), c.bubble);
    EXPECT_EQ(env.members->calls, c.calls);
    // In this table a case without an alert is one where the action went through.
    const bool changed = c.alert.empty();
    if (c.kick) {
      // Every kick in the table is refused, so the row has to be there still. A kick that succeeds
      // is covered by a later test.
      EXPECT_EQ(fresh->audience().rowOfUser(c.target).has_value(), !changed);
    } else {
      // Success turns the flag over: 101 goes from may chat to forbidden and 102 the other way. A
      // refusal leaves it as it was.
      EXPECT_EQ(user->canSendTextMessage(), changed ? !couldChat : couldChat);
    }
    // Closed without animation so that no alert is left up when the next case starts.
    if (alert) alert->dismissWithClickedButtonIndex(0, false);
  }
}

TEST_F(RoomInfoTabTest, AForbidTheServerNeverAnnouncesIsUndoneAndAnAnnouncedOneStays) {
  env.logIn("300");
  env.members->setUsers(usersNamed({"101", "102", "300"}));
  auto cell = RoomUserListTableCell::make("row");
  // The forbid shows at once, before the session's list confirms it. The row stays provisional
  // until a list with the new flag arrives or the confirmation time runs out.
  tab->forbidUserTalkWithUserItem(tab->audience().userAt(0), *cell);
  EXPECT_FALSE(tab->audience().userAt(0)->canSendTextMessage());
  // Someone else arrives before the announcement: the row keeps the forbid.
  env.members->setUsers(usersNamed({"101", "102", "300", "400"}));
  EXPECT_FALSE(tab->audience().userAt(0)->canSendTextMessage());
  ASSERT_TRUE(cellAt(0));
  EXPECT_EQ(cellAt(0)->forbidTalkBtn()->title(ui::ControlStateNormal), "解禁");
  // No announcement within the time: refused, the row and its flag come back.
  env.loop.advance(platform::seconds(RoomAudienceList::kConfirmationSeconds));
  EXPECT_TRUE(tab->audience().userAt(0)->canSendTextMessage());
  EXPECT_EQ(cellAt(0)->forbidTalkBtn()->title(ui::ControlStateNormal), "禁言");

  // Announced: the session's list shows the new flag, and it stays.
  tab->forbidUserTalkWithUserItem(tab->audience().userAt(1), *cell);
  // The list now carries 102 as forbidden, which confirms the change made above.
  env.members->setUsers({roomUser("101"), roomUser("102", 0, false), roomUser("300"), roomUser("400")});
  // Twice the confirmation time, so a rollback still scheduled would have fired by now.
  env.loop.advance(platform::seconds(2 * RoomAudienceList::kConfirmationSeconds));
  EXPECT_FALSE(tab->audience().userAt(1)->canSendTextMessage());
}

TEST_F(RoomInfoTabTest, AKickedRowGoesAtOnceAndComesBackWhenTheKickIsNotAnnounced) {
  env.logIn("300");
  env.members->setUsers(usersNamed({"101", "102", "300"}));
  // The row is folded out first, so that the kick also has to clear the fold of the row it
  // removes.
  tab->didSelectRowAtIndexPath(*tab->listTableView(), ui::IndexPath{0, 1});
  // Fetched before the kick, because the rows below move up afterwards. The same cell is handed to
  // the second kick, where it again serves as an argument only.
  auto cell = cellAt(1);
  ASSERT_TRUE(cell);
  tab->kickUserOutRoomWithUserItem(tab->audience().userAt(1), *cell);
  EXPECT_EQ(idsOf(tab->audience()), (std::vector<std::string>{"101", "300"}));
  EXPECT_EQ(tab->audience().currentSelectedIndex(), -1);
  EXPECT_EQ(tab->listTableView()->numberOfRowsInSection(0), 2);
  EXPECT_EQ(env.eventLabels("clickKickOutButton"), (std::vector<std::string>{"踢出房间"}));
  env.loop.advance(platform::seconds(RoomAudienceList::kConfirmationSeconds));
  // The user comes back to the old place between 101 and 300, not at the end of the list.
  EXPECT_EQ(idsOf(tab->audience()), (std::vector<std::string>{"101", "102", "300"}));
  EXPECT_EQ(tab->listTableView()->numberOfRowsInSection(0), 3);

  // Announced: the user left the session's list; the row stays gone.
  tab->kickUserOutRoomWithUserItem(tab->audience().userAt(0), *cell);
  // 101 is missing from the session's own list, which confirms the kick, so the longer wait below
  // must not bring the row back.
  env.members->setUsers(usersNamed({"102", "300"}));
  env.loop.advance(platform::seconds(2 * RoomAudienceList::kConfirmationSeconds));
  EXPECT_EQ(idsOf(tab->audience()), (std::vector<std::string>{"102", "300"}));
}

TEST_F(RoomInfoTabTest, GiftAndTextGoToTheRoomScreenExceptForTheOwnUser) {
  auto user = tab->audience().userAt(0);
  tab->usersendGiftWithItem(user);  // no login needed for a gift
  EXPECT_EQ(screen->gifts, (std::vector<std::string>{"101"}));
  tab->usersendTxtWithUserItem(user);  // a text needs a login
  EXPECT_TRUE(screen->texts.empty());
  EXPECT_EQ(alertTitle(), "温馨提示");
  // Closes the login prompt so that it is out of the way for the logged-in attempts.
  tab->lastAlert()->dismissWithClickedButtonIndex(0, false);
  // The login now matches the target, which turns both actions into ones on the own user.
  env.logIn("101");
  tab->usersendTxtWithUserItem(user);
  EXPECT_TRUE(screen->texts.empty());
  EXPECT_EQ(bubbleText(*tab), "不能对自己发送消息哦，快去搭讪其他麦上用户吧");
  tab->usersendGiftWithItem(user);
  // Still the one gift sent as a guest: the gift to oneself was dropped.
  EXPECT_EQ(screen->gifts.size(), 1u);
  env.logIn("999");
  tab->usersendTxtWithUserItem(user);
  EXPECT_EQ(screen->texts, (std::vector<std::string>{"101"}));
  // All three text attempts are logged, including the two that were refused.
  EXPECT_EQ(env.eventLabels("sendMsg").size(), 3u);
}

TEST_F(RoomInfoTabTest, AcceptingTheLoginPromptAsksTheRoomForTheLoginHub) {
  int asked = 0;
  auto token = platform::NotificationCenter::defaultCenter().observe(GoToLoginControllerNotificationName, nullptr,
                                                                     [&](const auto&) { ++asked; });
  tab->reportRoomName();  // a guest's report
  auto alert = tab->lastAlert();
  ASSERT_TRUE(alert);
  // A guest gets the login prompt in place of the sheet with the report reasons.
  EXPECT_FALSE(tab->reportSheet());
  // The left button declines and must ask for nothing. The handler is called directly, so the same
  // alert can be answered again with the right button.
  tab->commandAlert(*alert, CommandAlertView::kLeftButtonIndex);
  EXPECT_EQ(asked, 0);
  tab->commandAlert(*alert, CommandAlertView::kRightButtonIndex);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(env.eventLabels("login"), (std::vector<std::string>{"房间用户列表"}));
}

TEST_F(RoomInfoTabTest, CollectSpinsAndAsksTheRoomScreen) {
  env.logIn();
  tab->loadCollectionBtnStateWithType(RoomFollowState::kFollowed);
  const auto& header = tab->headerView();
  ASSERT_TRUE(header);
  EXPECT_FALSE(header->btnClickToCollection()->isHidden());
  // The button gives way to the spinner as soon as it is clicked and stays hidden until a known
  // follow state is loaded.
  header->onClickToCollection();
  EXPECT_TRUE(header->btnClickToCollection()->isHidden());
  EXPECT_TRUE(header->collectoinActivity()->isAnimating());
  EXPECT_EQ(screen->follows, (std::vector<int32_t>{0}));
  EXPECT_EQ(env.eventLabels("addFavorite"), (std::vector<std::string>{"房间用户列表收藏"}));
  // Were an unknown state accepted, the spinner would stop before the room had given its answer.
  tab->loadCollectionBtnStateWithType(static_cast<RoomFollowState>(7));  // unknown: unchanged
  EXPECT_TRUE(header->collectoinActivity()->isAnimating());
  tab->loadCollectionBtnStateWithType(RoomFollowState::kNotFollowed);
  EXPECT_FALSE(header->btnClickToCollection()->isHidden());
  EXPECT_FALSE(header->collectoinActivity()->isAnimating());
}

TEST_F(RoomInfoTabTest, AGuestsCollectAsksForALoginAndLeavesTheButtonAsItWas) {
  tab->loadCollectionBtnStateWithType(RoomFollowState::kNotFollowed);
  const auto& header = tab->headerView();
  ASSERT_TRUE(header);
  header->onClickToCollection();
  EXPECT_FALSE(header->btnClickToCollection()->isHidden());
  EXPECT_FALSE(header->collectoinActivity()->isAnimating());
  // The click is logged below but goes no further: without a login the room screen is not asked
  // and no spinner starts.
  EXPECT_TRUE(screen->follows.empty());
  EXPECT_EQ(alertTitle(), "温馨提示");
  ASSERT_TRUE(tab->lastAlert());
  EXPECT_EQ(tab->lastAlert()->tag(), QVRoomInfoLiteTab::kLoginAlertTag);
  EXPECT_EQ(env.eventLabels("addFavorite"), (std::vector<std::string>{"房间用户列表收藏"}));
}

TEST_F(RoomInfoTabTest, AReportOfflineShowsOnlyTheBubble) {
  env.logIn();
  // The network state is replaced before the sheet opens. The sheet still appears, since the check
  // takes effect when a reason is chosen.
  platform::Reachability::setSource([](platform::Reachability::Kind) { return platform::NetworkStatus::NotReachable; });
  tab->reportRoomName();
  ASSERT_TRUE(tab->reportSheet());
  tab->reportSheet()->pressButton(0);
  EXPECT_EQ(bubbleText(*tab), "客官抱歉,网络加载失败,请检查您的网络设置...");
  // The chosen reason is logged even though the report cannot be sent.
  EXPECT_EQ(env.eventLabels("reportRoom"), (std::vector<std::string>{"法律擦边"}));

  // Online: the report goes out with the room and the type.
  platform::Reachability::setSource(
      [](platform::Reachability::Kind) { return platform::NetworkStatus::ReachableViaWiFi; });
  tab->reportRoomName();
  tab->reportSheet()->pressButton(1);
  EXPECT_EQ(bubbleText(*tab), "感谢您的举报，我们会马上处理");
  // The request travels through the test service, so the loop is run until it has been seen, for
  // up to 30 seconds.
  ASSERT_TRUE(env.loop.runUntil([&] { return env.service.requestCount("/room/reportroom.do") == 1; },
                                std::chrono::seconds(30)));
  std::vector<peers::HttpServicePeer::Seen> reports;
  for (const auto& seen : env.service.requests()) {
    // The service may have seen other requests, so only those to the report path are gathered.
    if (seen.path == "/room/reportroom.do") reports.push_back(seen);
  }
  ASSERT_EQ(reports.size(), 1u);  // the offline report never went out
  EXPECT_EQ(reports[0].params.at("room_id"), "10001");
  // The type is the button's index plus one: button 1 gives "2". The offline attempt used button 0
  // and would have arrived as "1", so this is the online report.
  EXPECT_EQ(reports[0].params.at("report_type"), "2");
}

}  // namespace
