// The room's "more" tab and its fans pop: the grid, the lucky draw with its badge, the fans list
// read from the stored answer and the server, and the pop's rows.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/NotificationCenter.h"
#include "roomchat/RoomChatTestEnvironment.h"
#include "roomchat/more/QVRoomTabMoreInfoPage.h"
#include "roomkit/RoomActivities.h"
#include "roomkit/RoomRouter.h"
#include "screens/QVNavigationController.h"
#include "support/roomkit/ScriptedLotteryManager.h"

namespace {

namespace ui = platform::ui;

// Plays the room screen for the tab. Each request appends its own word to one list, so a test can
// check both which buttons were forwarded and in what order.
class MoreRoomScreen : public QVRoomTabMoreInfoViewControllerDelegate {
 public:
  std::vector<std::string> calls;
  void clickToshowLoginPage() override { calls.push_back("login"); }
  void onRedDiamondBtnClicked() override { calls.push_back("redDiamond"); }
  void onRechargeBtnClicked() override { calls.push_back("recharge"); }
  void onServiceBtnClicked() override { calls.push_back("service"); }
  void onRequestSongBtnClicked() override { calls.push_back("song"); }
};

// A type of its own, so that a cast can tell the screen made by the test's route from any other
// controller on the stack.
class LotteryScreen : public DrawForPrizeViewController {};

// Coins fall as the number rises, so the rows come out in rank order: fan 4 has 1000 - 4 = 996
// coins.
RoomFansItem fan(int i) {
  RoomFansItem item;
  item.fansNickName = "粉丝" + std::to_string(i);
  item.fansCoinsNumber = std::to_string(1000 - i);
  return item;
}

// Counts from 1, so row 0 holds fan 1 and a row's rank is its index plus one. Zero gives an empty
// list.
std::vector<RoomFansItem> fans(int n) {
  std::vector<RoomFansItem> rows;
  for (int i = 1; i <= n; ++i) rows.push_back(fan(i));
  return rows;
}

// Puts the page inside a room controller on a navigation stack, as a child with a fixed frame, so
// that taps can push screens and the fans pop has a room view to appear in.
class MoreTabTest : public ::testing::Test {
 protected:
  RoomChatTestEnvironment env;
  std::shared_ptr<testsupport::ScriptedLotteryManager> lottery =
      std::make_shared<testsupport::ScriptedLotteryManager>();
  std::shared_ptr<MoreRoomScreen> screen = std::make_shared<MoreRoomScreen>();
  RoomRouter router;
  std::shared_ptr<BaseUIViewController> room = std::make_shared<BaseUIViewController>();
  std::shared_ptr<QVNavigationController> stack;
  std::shared_ptr<QVRoomTabMoreInfoPage> page;
  // Counts runs of the lottery route, which shows whether a tap made a new screen or went back to
  // the old one.
  int lotteriesMade = 0;

  void SetUp() override {
    // Both flags are set before the page is made, so every test starts with the lucky draw and its
    // badge showing.
    lottery->roomOpen = true;
    lottery->badge = true;
    RoomActivities::shared().lotteryManager = lottery;
    router.lottery = [this](const LotteryRoute&) {
      ++lotteriesMade;
      return std::make_shared<LotteryScreen>();
    };
    // The context is copied so that the router is set for this page alone and the environment's
    // own context stays as it was. The router is a fixture member declared before the page, so it
    // outlives the fixture's hold on the page.
    auto context = std::make_shared<RoomContext>(*env.context);
    context->router = &router;
    page = QVRoomTabMoreInfoPage::make(context, "10001");
    page->setDelegate(screen);
    stack = QVNavigationController::withRootViewController(room);
    ScreenHooks::setRootNavigationController(stack);
    env.window->setRootViewController(stack);
    room->addChildViewController(page);
    page->view()->setFrame(ui::Rect{0, 264, 320, 270});
    room->view()->addSubview(page->view());
    // Lets the page's appearance finish. Its sound call is the first entry that the lottery test
    // expects.
    env.loop.runUntilIdle();
  }
  // The manager hangs on a shared object that outlives the fixture, so it is removed to keep it
  // from reaching the next test.
  void TearDown() override { RoomActivities::shared().lotteryManager.reset(); }
  ui::Point origin(int tag) { return page->buttonWithTag(tag)->frame().origin; }
  // Scripts the server's answer for the fans list. The list travels as JSON text inside the
  // envelope, and a state other than the default "0" plays a failed read.
  void answerFans(int n, const std::string& state = "0") {
    // Made an array explicitly, so that zero fans are sent as [] and not as null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    // A braced list of pairs that each start with a string becomes a JSON object, so every row is
    // one object with two fields.
    for (const auto& f : fans(n)) list.push_back({{"nickname", f.fansNickName}, {"coins", f.fansCoinsNumber}});
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope(state, "", nlohmann::ordered_json{{"list", list}}.dump());
    env.service.setReply("/room/gettoppay.do", reply);
  }
};

TEST_F(MoreTabTest, TheGridWithAndWithoutSongRequests) {
  page->loadLayoutWithEnableRqSongButton(true);
  // Slots run three to a row, 100 points apart from (20, 24). Slot i, from zero, is at x = 20 +
  // 100 * (i % 3) and y = 24 + 100 * (i / 3), so 10005 in slot 4 is at (120, 124).
  const std::vector<std::pair<int, ui::Point>> withSongs = {{10001, {20, 24}},   {10002, {120, 24}},
                                                            {10003, {220, 24}},  {10004, {20, 124}},
                                                            {10005, {120, 124}}, {10006, {220, 124}}};
  for (const auto& [tag, at] : withSongs) EXPECT_EQ(origin(tag), at) << tag;
  page->loadLayoutWithEnableRqSongButton(false);
  // The song button is parked above the visible area at y = -80 and the others each move up one
  // slot: 10005 goes from slot 4 to slot 3, at (20, 124).
  const std::vector<std::pair<int, ui::Point>> without = {{10001, {20, -80}}, {10002, {20, 24}},  {10003, {120, 24}},
                                                          {10004, {220, 24}}, {10005, {20, 124}}, {10006, {120, 124}}};
  for (const auto& [tag, at] : without) EXPECT_EQ(origin(tag), at) << tag;
}

TEST_F(MoreTabTest, AHiddenLuckyDrawHidesItsBadgeWhateverTheBadgeSays) {
  EXPECT_FALSE(page->buttonWithTag(10006)->isHidden());
  EXPECT_FALSE(page->hotBadgeImageView()->isHidden());
  // The badge flag stays true here, which shows that a closed entrance overrides it. The page
  // takes up the new flags when the notification arrives.
  lottery->roomOpen = false;
  platform::NotificationCenter::defaultCenter().post(RoomLuckyDrawEntranceStateChangedNotification);
  EXPECT_TRUE(page->buttonWithTag(10006)->isHidden());
  EXPECT_TRUE(page->hotBadgeImageView()->isHidden());
  lottery->roomOpen = true;
  lottery->badge = false;
  platform::NotificationCenter::defaultCenter().post(RoomLuckyDrawEntranceStateChangedNotification);
  EXPECT_FALSE(page->buttonWithTag(10006)->isHidden());
  EXPECT_TRUE(page->hotBadgeImageView()->isHidden());
  lottery->badge = true;
  // The badge has a notification of its own, which must refresh it without any change to the
  // entrance.
  platform::NotificationCenter::defaultCenter().post(LuckyDrawEntranceBadgeShowStateNotification);
  EXPECT_FALSE(page->hotBadgeImageView()->isHidden());
}

TEST_F(MoreTabTest, ASecondLuckyDrawTapReturnsToTheSameLotteryScreen) {
  page->drawPrizeBtnClick();
  env.loop.advance(platform::seconds(1));
  ASSERT_EQ(stack->viewControllers().size(), 2u);
  // Holding the first screen keeps its address from being reused, so the later comparison proves
  // it is the same object.
  const auto first = stack->topViewController();
  EXPECT_TRUE(std::dynamic_pointer_cast<LotteryScreen>(first));
  // Covers the lottery with another screen. The next tap has to pop back to the lottery, taking
  // the stack from three to two, and not push a second one.
  stack->pushViewController(std::make_shared<BaseUIViewController>(), false);
  env.loop.advance(platform::seconds(1));
  ASSERT_EQ(stack->viewControllers().size(), 3u);
  page->drawPrizeBtnClick();
  env.loop.advance(platform::seconds(1));
  EXPECT_EQ(stack->topViewController(), first);
  EXPECT_EQ(stack->viewControllers().size(), 2u);
  EXPECT_EQ(lotteriesMade, 1);
  // The page's appearance turned the sound on; each lottery tap turns it off.
  EXPECT_EQ(env.members->calls, (std::vector<std::string>{"audio(1)", "audio(0)", "audio(0)"}));
  // Both taps are logged, although only the first one made a screen.
  EXPECT_EQ(env.eventLabels("openLuckyDrawInRoom").size(), 2u);
}

TEST_F(MoreTabTest, ButtonsGoToTheRoomScreen) {
  page->onClickRequestSongBtn();
  page->onClickRedDiamondBtn();
  page->onClickRechargeBtn();
  page->onClickServiceCenterBtn();
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"song", "redDiamond", "recharge", "service"}));
  EXPECT_EQ(env.eventLabels("openRequestSongView"), (std::vector<std::string>{"点击调出点歌面板"}));
}

TEST_F(MoreTabTest, TheFirstOpeningShowsTheFailureViewAndTheNextTheListFromTheServer) {
  answerFans(3);
  page->onClickFansListBtn();
  const auto& pop = page->fansListView();
  ASSERT_TRUE(pop);
  EXPECT_EQ(pop->superview(), room->view());
  // Nothing is stored before the first read, so this opening has no rows to show even though the
  // read is already under way.
  EXPECT_FALSE(pop->failedView()->isHidden());
  EXPECT_TRUE(pop->contentView()->isHidden());
  // The read started by the tap fills the list for the next opening.
  ASSERT_TRUE(env.loop.runUntil([&] { return page->fansListDataArray().size() == 3; }, std::chrono::seconds(60)));
  page->tapToDisAppearFansAlertView();
  env.loop.advance(platform::seconds(1));
  // A closed pop rests just below the room view, with its top edge at the view's height.
  EXPECT_EQ(pop->frame().origin.y, room->view()->bounds().size.height);
  page->onClickFansListBtn();
  // The rows are handed over when the pop opens, before its slide has run.
  EXPECT_EQ(pop->responseFansListDataArray().size(), 3u);
  EXPECT_TRUE(pop->failedView()->isHidden());
  EXPECT_FALSE(pop->contentView()->isHidden());
  env.loop.advance(platform::seconds(1));
  // Fully open, the pop's bottom edge lies at 568 + 10 = 578, whatever its height.
  EXPECT_EQ(pop->frame().origin.y, 568 + 10 - pop->frame().size.height);
}

TEST_F(MoreTabTest, AFailedServerReadShowsTheFailureView) {
  answerFans(0, "500");
  page->onClickFansListBtn();
  const auto& pop = page->fansListView();
  // Rows are put in by hand to hide the failure view first. Otherwise the wait below would succeed
  // at once, before the failed answer had arrived.
  pop->setResponseFansListDataArray(fans(2));
  pop->reloadData();
  ASSERT_TRUE(pop->failedView()->isHidden());
  ASSERT_TRUE(env.loop.runUntil([&] { return !pop->failedView()->isHidden(); }, std::chrono::seconds(60)));
  EXPECT_TRUE(pop->contentView()->isHidden());
}

// Tests the pop by itself, without the page or a server, with rows set directly.
class FansPopTest : public ::testing::Test {
 protected:
  RoomChatTestEnvironment env;
  std::shared_ptr<QVFansListAlertView> pop = QVFansListAlertView::fansListAlertViewNib();

  void SetUp() override {
    // A fatal failure here keeps the test bodies from running with a null pop.
    ASSERT_TRUE(pop);
    env.window->addSubview(pop);
  }
  void show(int n) {
    pop->setResponseFansListDataArray(fans(n));
    pop->reloadData();
  }
  // Gives null when the table has no cell for the row or the cell is of another type, so tests
  // assert the result before relying on it.
  std::shared_ptr<QVFansListCell> cellAt(int row) {
    return std::dynamic_pointer_cast<QVFansListCell>(pop->fansListTableView()->cellForRowAtIndexPath({0, row}));
  }
  // The rows' area in the pop's coordinates.
  double contentTop() { return pop->fansListContentView()->frame().origin.y + pop->contentView()->frame().origin.y; }
};

TEST_F(FansPopTest, ThreeRowsMakeAListOf111PointsCentredInThePop) {
  show(3);
  // Three rows at 37 points each make 111.
  EXPECT_EQ(pop->contentView()->frame().size.height, 111);
  // Centred and then raised by ten points: a pop 511 points high would put the rows at (511 - 111)
  // / 2 - 10 = 190.
  EXPECT_EQ(contentTop(), (pop->bounds().size.height - 111) / 2 - 10);
  EXPECT_EQ(pop->tabviewBackgroundImage()->frame().size.height, 111);
  EXPECT_EQ(pop->bottowBlackLine()->frame().origin.y, 111);
  EXPECT_TRUE(pop->failedView()->isHidden());
  // None: only the failure view, centred the same way; rows again bring the list back.
  show(0);
  EXPECT_TRUE(pop->contentView()->isHidden());
  EXPECT_FALSE(pop->failedView()->isHidden());
  EXPECT_EQ(pop->failedView()->frame().origin.y,
            (pop->bounds().size.height - pop->failedView()->frame().size.height) / 2 - 10);
  show(1);
  EXPECT_FALSE(pop->contentView()->isHidden());
  EXPECT_TRUE(pop->failedView()->isHidden());
}

TEST_F(FansPopTest, RanksUpToThreeAreRedAndTheRestGreen) {
  show(5);
  ASSERT_TRUE(cellAt(3));
  // Row 2 is rank 3, the last red one, and row 3 is rank 4, the first green one.
  EXPECT_EQ(cellAt(2)->rankBadgeName(), QVFansListCell::kTopRankBadge);
  EXPECT_EQ(cellAt(3)->rankBadgeName(), QVFansListCell::kOtherRankBadge);
  EXPECT_EQ(cellAt(0)->userNumberLabel()->text(), "1");
  EXPECT_EQ(cellAt(3)->userNumberLabel()->text(), "4");
  EXPECT_EQ(cellAt(3)->fansNickName()->text(), "粉丝4");
  EXPECT_EQ(cellAt(3)->fansCoinsNumber()->text(), "996");
}

TEST_F(FansPopTest, OnlyTheLastRowLacksItsLineAfterAShrinkAndAGrow) {
  // With two rows, row 1 is the last and loses its line. Growing back to five must show that line
  // again, even if the table reuses the same cell.
  for (int n : {5, 2, 5}) {
    show(n);
    for (int row = 0; row < n; ++row) {
      ASSERT_TRUE(cellAt(row)) << n << "/" << row;
      EXPECT_EQ(cellAt(row)->bottomLine()->isHidden(), row == n - 1) << n << "/" << row;
    }
  }
}

TEST_F(FansPopTest, TheBackdropAndTheCloseButtonAskToClose) {
  struct Closer : QVFansListAlertViewDelegate {
    int asked = 0;
    void tapToDisAppearFansAlertView() override { ++asked; }
  };
  auto closer = std::make_shared<Closer>();
  pop->setDelegate(closer);
  pop->tapDismissFansView();
  pop->onClickCloseFanslistView();
  pop->tapToCloseFansAlertView();
  // Each of the three ways to close asks the delegate once. The pop leaves the closing itself to
  // its delegate.
  EXPECT_EQ(closer->asked, 3);
}

}  // namespace
