/*
 * Opens the lottery screen in a real navigation stack over the loopback service and checks its
 * inits, prompts, music, lists and win view. The fixture sets replies for the init and both lists,
 * swaps the sound output for a recorder, and replaces the router's targets with stubs that note
 * what was opened. Tests push the screen through open(), which returns once its inits are
 * answered, and then post notifications, pop screens or call the screen's handlers directly. The
 * router, the system sounds and the user's login state are shared across the process, so the
 * fixture or the test has to set them itself.
 */
#include "activities/lottery/LotteryScreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ActivityTestEnvironment.h"
#include "activities/lottery/DrawForPrizeTableViewCell.h"
#include "activities/lottery/LotteryListPage.h"
#include "activities/lottery/LuckyDrawManager.h"
#include "activities/lottery/WinPrizeView.h"
#include "dataservice/NetworkManager.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/sound/SoundOutput.h"
#include "platform/ui/sound/SystemSounds.h"
#include "roomkit/RoomRouter.h"
#include "screens/CommandAlertView.h"
#include "support/NotificationLog.h"

using nlohmann::ordered_json;

namespace {

struct LotteryScreenTest : ::testing::Test {
  ActivityTestEnvironment env;
  // The recorder is declared before the scope that installs it, because members are initialized in
  // the order of their declaration.
  std::shared_ptr<platform::ui::SoundRecorder> sounds = std::make_shared<platform::ui::SoundRecorder>();
  platform::ui::ScopedSoundOutput soundScope{sounds};
  std::shared_ptr<LuckyDrawManager> manager = LuckyDrawManager::make();
  std::vector<std::string> opened;
  std::vector<RemindLoginViewController::PushType> loginPushTypes;

  LotteryScreenTest() {
    platform::ui::SystemSounds::shared().reset();
    // "get" is true by default, so an ordinary open() brings no first-visit prompt; the prompt
    // test sets its own content.
    answerInit({{"egg", "30"}, {"get", true}});
    answerList("/lottery/getlotterylist.do", 2);
    answerList("/lottery/getlotteryluck.do", 3);
    auto& routes = RoomRouter::shared();
    // Returns a bare controller, so the caller has something to push while the test reads the name
    // from `opened`. The routes below keep copies of this lambda, and with them a pointer to the
    // fixture.
    auto record = [this](const std::string& what) {
      opened.push_back(what);
      return std::make_shared<BaseUIViewController>("");
    };
    routes.vipCenter = [record](const VipCenterRoute&) { return record("vip"); };
    routes.login = [this, record](const LoginRoute& r) {
      loginPushTypes.push_back(r.pushType);
      return record("login");
    };
    routes.registration = [record](const RegisterRoute& r) {
      return record("register" + std::to_string(r.enterLocationType));
    };
    routes.webPage = [record](const WebPageRoute& r) { return record("web " + r.title); };
  }
  ~LotteryScreenTest() override {
    // The routes point into this fixture, and the shared router outlives it, so they must be
    // replaced before the fixture is gone.
    RoomRouter::shared() = RoomRouter{};
    platform::ui::SystemSounds::shared().reset();
  }
  void answerInit(const ordered_json& content) {
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope("0", "", content.dump());
    env.service.setReply("/lottery/lotteryinit.do", reply);
  }
  void answerList(const std::string& path, int entries) {
    auto list = ordered_json::array();
    // Each row gets a name of its own, so `entries` is also the number of distinct users; 0 gives
    // a valid reply with an empty list.
    for (int i = 0; i < entries; ++i) {
      list.push_back(
          {{"kuvkuv_name", "用户" + std::to_string(i)}, {"red_diamond_level", "1"}, {"name", "抽中了 鲜花x5"}});
    }
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope("0", "", ordered_json{{"list", list}}.dump());
    env.service.setReply(path, reply);
  }
  size_t inits() const { return env.service.requestCount("/lottery/lotteryinit.do"); }
  std::string lastInitQuery() const {
    std::string query;
    for (const auto& seen : env.service.requests()) {
      if (seen.path == "/lottery/lotteryinit.do") query = seen.query;
    }
    return query;
  }
  // Whether the service saw an init after `before` and every request of the client was answered
  // and handled since. The screen's waiting indicator alone does not tell: an init reply goes to
  // the latest request's callback, so the reply to an init still out from a screen already gone
  // hides it while the screen's own init is still on its way.
  bool initsAnswered(size_t before, const LotteryScreen& screen) {
    const auto& network = NetworkManager::sharedNetManager();
    // A new init must have been seen as well as the network being idle; idleness alone would also
    // hold before the screen had sent anything.
    const bool answered =
        env.waitFor([&] { return inits() > before && network.loadingCount() == 0 && network.waitingCount() == 0; });
    // Handlers that are still queued run here, before the waiting indicator is looked at.
    env.loop.runUntilIdle();
    return answered && !screen.HUD();
  }
  // The screen pushed and its first inits answered (the data service sends the second, alike and
  // still out, only once).
  std::shared_ptr<LotteryScreen> open() {
    auto screen = LotteryScreen::make(manager);
    // Counted before the push, because appearing is what makes the screen send its inits. Counted
    // afterwards, the number could already include them and the wait would never see an increase.
    const size_t before = inits();
    env.push(screen);
    EXPECT_TRUE(initsAnswered(before, *screen));
    return screen;
  }
  // Alerts are looked for among the window's own subviews, not inside the screen. Hidden ones are
  // skipped, and null means that no alert is showing.
  std::shared_ptr<CommandAlertView> shownAlert() const {
    for (const auto& v : env.window->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(v); alert && alert->isVisible()) return alert;
    }
    return nullptr;
  }
};

TEST_F(LotteryScreenTest, ALoginRegistrationOrRechargeSetsTheNextInitsType) {
  UserManager::shareUserManager().setIsLogin(true);
  auto screen = open();
  EXPECT_EQ(lastInitQuery(), "");
  struct Case {
    const char* notification;
    const char* query;
  };
  // A login gives 101, a registration 102, and the four recharge notifications all lead to 103.
  for (const auto& c :
       {Case{"LoginSuccessFromDrawView", "type=101"}, Case{"RegisterSuccessFromDrawPrizeView", "type=102"},
        Case{"KRechargeSuccessNotification", "type=103"}, Case{"kRechargeRedDiamondSuccessNotification", "type=103"},
        Case{"kAliPayRechargeInModePageSuccessNotification", "type=103"},
        Case{"kAlipayRechargeFinishedNotification", "type=103"}}) {
    platform::NotificationCenter::defaultCenter().post(c.notification);
    EXPECT_NE(screen->infoType(), 0) << c.notification;
    // The next appearance sends it.
    auto covering = std::make_shared<BaseUIViewController>("");
    env.push(covering);
    // Taken while the covering screen is on top, so only an init sent by the coming reappearance
    // can raise the count.
    const size_t before = inits();
    env.navigation->customPopViewControllerWithLevel(1, false);
    env.settle();
    ASSERT_TRUE(initsAnswered(before, *screen)) << c.notification;
    EXPECT_EQ(lastInitQuery(), c.query) << c.notification;
    EXPECT_EQ(screen->infoType(), 0) << "the reply clears the pending type";
  }
}

TEST_F(LotteryScreenTest, TheFirstVisitsPromptNeedsALoggedInUserTheServersFlagAndAText) {
  const ordered_json prompt = {{"100", {{"code", "100"}, {"message", "送您50枚彩蛋"}}}};
  struct Case {
    const char* name;
    bool login;
    bool visited;
    bool withText;
    bool shown;
  };
  // Each of the first three rows lacks one condition: the login, the server's unvisited flag or
  // the text. The last row has all three and is the one that shows the prompt.
  for (const auto& c : {Case{"guest", false, false, true, false}, Case{"visited", true, true, true, false},
                        Case{"no text", true, false, false, false}, Case{"first visit", true, false, true, true}}) {
    // The login state and the reply must be in place before open(), because the decision about the
    // prompt falls while the screen's init is being handled.
    UserManager::shareUserManager().setIsLogin(c.login);
    ordered_json content = {{"egg", "30"}, {"get", c.visited}};
    if (c.withText) content["options"] = prompt;
    answerInit(content);
    auto screen = open();
    auto alert = shownAlert();
    EXPECT_EQ(alert != nullptr, c.shown) << c.name;
    if (alert) {
      EXPECT_EQ(alert->tag(), LotteryScreen::kEntryPromptTag);
      // Logged out meanwhile: the buttons do nothing.
      UserManager::shareUserManager().setIsLogin(false);
      screen->commandAlert(*alert, CommandAlertView::kLeftButtonIndex);
      screen->commandAlert(*alert, CommandAlertView::kRightButtonIndex);
      EXPECT_TRUE(opened.empty());
      EXPECT_FALSE(screen->prizeView()->isRunning());
      UserManager::shareUserManager().setIsLogin(true);
      // Logged in again, the same left button opens the VIP centre, which shows that it was the
      // login check that stopped the earlier clicks.
      screen->commandAlert(*alert, CommandAlertView::kLeftButtonIndex);
      EXPECT_EQ(opened, std::vector<std::string>{"vip"});
      alert->dismissWithClickedButtonIndex(0, false);
    }
    // The screen is popped and the record cleared, so the next row starts from the root alone with
    // nothing opened.
    env.navigation->customPopViewControllerWithLevel(1, false);
    env.settle();
    opened.clear();
  }
}

// The guest prompt's login opens the hub as a screen's: its skip pops back to the lottery
// (a hub without that push type ignored its skip and every tap after it).
TEST_F(LotteryScreenTest, TheGuestPromptsLoginOpensAHubWhoseSkipLeadsBack) {
  auto screen = open();
  screen->remindUserLoginWithClickIndex(1);
  ASSERT_EQ(opened, std::vector<std::string>{"login"});
  EXPECT_EQ(loginPushTypes,
            std::vector<RemindLoginViewController::PushType>{RemindLoginViewController::PushType::kScreen});
}

TEST_F(LotteryScreenTest, BackPostsTheWealthChangeBeforeThePop) {
  auto screen = open();
  // Starts at 0, a size the stack does not have here, so a notification that never came would fail
  // the check for 2 (the root and the lottery).
  size_t stackWhenPosted = 0;
  auto token = platform::NotificationCenter::defaultCenter().observe(
      onReceivedUserWealthChangedNotification, nullptr,
      [&](const platform::Notification&) { stackWhenPosted = env.navigation->viewControllers().size(); });
  screen->goback();
  env.settle();
  EXPECT_EQ(stackWhenPosted, 2U) << "posted while the lottery was still on the stack";
  EXPECT_EQ(env.navigation->viewControllers().size(), 1U);
}

TEST_F(LotteryScreenTest, TheMusicLoopsFromTheStartAtEveryAppearance) {
  auto screen = open();
  ASSERT_TRUE(screen->bgSoundPlayer());
  EXPECT_EQ(sounds->playingNames(), std::vector<std::string>{"sound_bg.wav"});
  // A loop count of -1 means that the sound repeats until it is stopped.
  EXPECT_EQ(sounds->events().back().loops, -1);
  env.push(std::make_shared<BaseUIViewController>(""));
  EXPECT_EQ(sounds->playingNames(), std::vector<std::string>{"sound_bg.wav"}) << "it plays on under a pushed screen";
  env.navigation->customPopViewControllerWithLevel(1, false);
  env.settle();
  size_t starts = 0;
  // Counts starts over the whole recording: one from the opening and one from the return after the
  // pop. Two starts with a single sound playing show that the old player was stopped.
  for (const auto& e : sounds->events()) starts += e.kind == platform::ui::SoundRecorder::EventKind::Started ? 1 : 0;
  EXPECT_EQ(starts, 2U);
  EXPECT_EQ(sounds->playingNames().size(), 1U) << "the new player replaced the old one";
  env.navigation->customPopViewControllerWithLevel(1, false);
  env.settle();
  // The pop takes the screen off the stack, but this variable still holds it; it has to be let go
  // before the silence can be checked.
  screen = nullptr;
  EXPECT_TRUE(sounds->playingNames().empty()) << "the music stops with the screen";
}

TEST_F(LotteryScreenTest, TheListsShowTheirRowsAndTheLuckyStarsForecast) {
  struct Case {
    int stars;
    int rows;
    const char* forecast;
  };
  // Up to five stars are expected. With 3 there is an extra fourth row that forecasts the 5 - 3 =
  // 2 places left; with 5 or 7 the rows are just the stars, and no forecast is shown.
  for (const auto& c : {Case{3, 4, "(未送出-幸运之星尚余2席)"}, Case{5, 5, ""}, Case{7, 7, ""}}) {
    answerList("/lottery/getlotteryluck.do", c.stars);
    auto page = std::make_shared<LuckyStarViewController>();
    // Asking for the view loads the page and starts its request, so the page needs no navigation
    // stack here.
    page->view();
    ASSERT_TRUE(env.waitFor([&] { return !page->dataArray().empty(); }));
    env.loop.runUntilIdle();
    ASSERT_EQ(page->numberOfRowsInSection(*page->tableView, 0), c.rows) << c.stars;
    auto last = std::dynamic_pointer_cast<DrawForPrizeTableViewCell>(
        page->cellForRowAtIndexPath(*page->tableView, {0, c.rows - 1}));
    ASSERT_TRUE(last);
    // The first character is tested: an empty forecast text in the table means that the label must
    // be hidden.
    EXPECT_EQ(!last->forecastLabel->isHidden(), *c.forecast != 0) << c.stars;
    if (*c.forecast) {
      EXPECT_EQ(last->forecastLabel->text(), c.forecast);
    }
    // The coin is checked only when the last row is a star; for a forecast row either state
    // passes.
    EXPECT_FALSE(last->coinImg->isHidden() && !*c.forecast) << "the lucky stars keep the coin";
  }
  answerList("/lottery/getlotterylist.do", 0);
  auto broadcast = std::make_shared<WinBroadcastViewController>();
  broadcast->view();
  // An empty list leaves no rows to wait for, so the hidden loading label is the sign that the
  // answer has been handled.
  ASSERT_TRUE(env.waitFor([&] { return broadcast->loadingLabel->isHidden(); }));
  EXPECT_FALSE(broadcast->emptyLabel->isHidden());
  EXPECT_EQ(broadcast->numberOfRowsInSection(*broadcast->tableView, 0), 0);
}

class OffsetRecorder : public LotteryListPageDelegate {
 public:
  std::vector<float> offsets;
  void changeScrollViewContentSetWithValue(float offset) override { offsets.push_back(offset); }
};

TEST_F(LotteryScreenTest, DragsOnAListMoveTheScreenUnlessItCoasts) {
  auto page = std::make_shared<WinBroadcastViewController>();
  auto recorder = std::make_shared<OffsetRecorder>();
  page->setDelegate(recorder);
  // The height is what the page reports when the list is dragged up, so the 320 set here comes
  // back as the first recorded offset.
  page->setPrizeViewHeight(320);
  page->view();
  auto& table = *page->tableView;
  // Sets the offset and then calls the scroll handler by hand, as the table would during a drag.
  auto scrollTo = [&](double y) {
    table.setContentOffset({0, y});
    page->scrollViewDidScroll(table);
  };
  // From 0 to 5 the content moves up, and 320 is reported. From 5 to 3 it moves back but is still
  // above 0, so nothing is. At -10 it is pulled past the top, and 0 is reported.
  scrollTo(5);    // up by any amount
  scrollTo(3);    // back, still above the top: nothing
  scrollTo(-10);  // pulled below the top
  EXPECT_EQ(recorder->offsets, (std::vector<float>{320, 0}));
  page->scrollViewWillBeginDecelerating(table);
  scrollTo(40);
  scrollTo(-20);
  EXPECT_EQ(recorder->offsets.size(), 2U) << "nothing while coasting";
  page->scrollViewDidEndDecelerating(table);
  // With the coasting over, a pull below the top is reported again, which makes the third entry.
  scrollTo(-30);
  EXPECT_EQ(recorder->offsets.size(), 3U) << "the last position was kept from before the coasting";
}

TEST_F(LotteryScreenTest, TheWinViewTakesItsLayoutFromThePrizesLevel) {
  const auto cells = LuckyDrawManager::packagePrizeList();
  ASSERT_EQ(cells.size(), 13U);
  struct Case {
    size_t cell;
    double closeY;
    bool big;
    bool middle;
    bool carTip;
  };
  // Cells 11 and 12 use the big layout with the car tip, cell 7 the middle one and cell 0 the
  // little one. The close button's height on the view follows the layout: 352, 348 or 285.
  for (const auto& c : {Case{11, 352, true, false, true}, Case{12, 352, true, false, true},
                        Case{7, 348, false, true, false}, Case{0, 285, false, false, false}}) {
    auto view = WinPrizeView::loadFromLayout();
    ASSERT_TRUE(view);
    // The cells are handed over before the win is shown, so the view has the list when it lays out
    // the chosen item.
    view->setCarArrayWith(cells);
    view->showWinTipsWithItem(cells[c.cell]);
    EXPECT_EQ(view->closeAnimateBtn->frame().origin.y, c.closeY) << c.cell;
    EXPECT_EQ(!view->bigPrizeBG->isHidden(), c.big) << c.cell;
    EXPECT_EQ(!view->middlePrizeBG->isHidden(), c.middle) << c.cell;
    // The three backgrounds exclude each other: the little one shows exactly when neither of the
    // others does.
    EXPECT_EQ(!view->littlePrizeBG->isHidden(), !c.big && !c.middle) << c.cell;
    EXPECT_EQ(!view->prizeAmount->isHidden(), c.big);
    EXPECT_EQ(view->prize->isHidden(), c.big);
    EXPECT_EQ(!view->carTipsLab->isHidden(), c.carTip) << c.cell;
    // The corner follows the item's own red diamond flag and not the layout chosen above.
    EXPECT_EQ(!view->redDiamondCorner->isHidden(), cells[c.cell].isRedDiamondPrize);
    // The little layout's label gets the prize's name in every row, even where its background is
    // hidden.
    EXPECT_EQ(view->littlePrizeAmount->text(), cells[c.cell].PrizeName);
  }
}

}  // namespace
