// The home index's activity banner: it owns the banner's taps, every kind of banner link leads
// where it says, the hot lists carry the banner from their creation and lose it when the service
// withdraws it, and the banners are asked for again after a recharge or an activity page.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ShellTestEnvironment.h"
#include "dataservice/BalanceNotifications.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "roomkit/ActivityManager.h"
#include "roomkit/NewbieTasks.h"
#include "roomkit/RoomActivities.h"
#include "roomkit/RoomRouter.h"
#include "screens/ComingSoonScreen.h"
#include "screens/QVNavigationController.h"
#include "shell/ShellNotifications.h"
#include "shell/home/IndexHotViewController.h"
#include "shell/home/IndexViewController.h"

namespace {

namespace ui = platform::ui;

// The activity manager as the home sees it: a banner exists while `hasBanner`, requests are
// counted, the owner of the taps is kept as the real manager keeps it (weakly).
class ScriptedActivityManager : public QVActivityManager {
 public:
  // Tests flip this before posting a notification, so a home that asks for the view while handling
  // it gets the new answer.
  bool hasBanner = true;
  int requests = 0;
  // Stays empty until the home calls the setter, so "told false" can be told from "never told".
  std::optional<bool> showAgain;
  std::weak_ptr<QVActivityManagerDelegate> owner;

  void setRoomAlertDelegate(std::weak_ptr<QVActivityManager_RoomAlertDelegate>) override {}
  void dealActivityDataRequestType(int32_t, const std::string& position) override {
    // Requests for other positions are not counted, so the totals concern the home's banner alone.
    if (position == "index") ++requests;
  }
  std::shared_ptr<ui::View> getActivityViewWithFrame(const ui::Rect& frame, const std::string& position) override {
    // Null stands for "no banner", whether it was withdrawn or asked for at another position.
    if (!hasBanner || position != "index") return nullptr;
    return std::make_shared<ui::View>(frame);
  }
  void setDelegate(const std::weak_ptr<QVActivityManagerDelegate>& delegate) override { owner = delegate; }
  void setIsIndexbannerViewShowAgain(bool on) override { showAgain = on; }
  void controlRoomFirstRechargeAlertType() override {}
  std::string getUserNeedNumberOfKuvCoinsToSendGiftLabelText() override { return {}; }
  std::optional<std::string> getUserNeedNumberOfKuvCoinsToSendGift() override { return std::nullopt; }
  std::shared_ptr<ui::View> roomAlertViewContentView() override { return nullptr; }

  // A picture of the banner tapped, as the carousel reports it.
  void tap(const std::string& protocol) {
    QVActivityItem item;
    // The fixed name comes back as the second parameter of the activity pages opened below.
    item.activityName = "活动";
    item.activityWebProtocol = protocol;
    // The delegate is called synchronously; if the owner has already gone, the tap does nothing.
    if (const auto delegate = owner.lock()) delegate->receiveTapGestureWithItem(item);
  }
};

// Only the newbie-task screen is used here.
class TaskScreens : public NewbieTasks {
 public:
  bool isThirdLogin() const override { return false; }
  void setIsThirdLogin(bool) override {}
  bool isMeetTaskConditions() const override { return false; }
  void setIsMeetTaskConditions(bool) override {}
  bool isNotReceive() const override { return false; }
  bool isShowUserTaskEnter() const override { return false; }
  void setIsShowUserTaskEnter(bool) override {}
  bool isHasNotReceive() const override { return false; }
  void setIsHasNotReceive(bool) override {}
  void setIsReadingTaskList(bool) override {}
  void requestTaskData() override {}
  std::shared_ptr<ui::ViewController> makeNewTaskViewController() override {
    // The title is what tells this screen from the others in the link cases.
    return std::make_shared<ComingSoonScreen>("新手任务");
  }
  bool isNewTaskScreen(const ui::ViewController&) const override { return false; }
};

// A tab category: tab "1" a hot list, tab "2" a web page.
CategoryItem tabCategory() {
  CategoryItem c;
  c.categoryId = "c1";
  c.categoryName = "热门";
  c.categoryType = "1";
  // The array is optional and starts empty, so it has to be created before the loop appends
  // through it.
  c.categoryIndexTabsArray.emplace();
  // Pairs of tab id and layout type. The order fixes the segments: id "1" sits at index 0 and id
  // "2" at index 1, which is the index the link cases expect after turning to the web tab.
  for (const auto& [id, layout] : std::vector<std::pair<std::string, std::string>>{{"1", "1"}, {"2", "3"}}) {
    IndexTabsItem tab;
    tab.indexTabs_id = id;
    tab.indexTabs_title = "标签" + id;
    tab.indexTabs_layoutType = layout;
    tab.indexTabs_requestUrl = "http://127.0.0.1:9/tab" + id;
    c.categoryIndexTabsArray->push_back(tab);
  }
  return c;
}

// Shows a home index in a navigation stack with the activity manager, newbie tasks and lottery
// route replaced. Links then end in placeholder screens that can be recognised by title.
class HomeBannerTest : public ::testing::Test {
 protected:
  ShellTestEnvironment env;
  std::shared_ptr<ScriptedActivityManager> activities = std::make_shared<ScriptedActivityManager>();
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<QVNavigationController> navigation;
  std::shared_ptr<IndexViewController> index;

  void SetUp() override {
    // The replacements go in before the home is made, so it registers with the scripted manager
    // whenever it sets the delegate.
    RoomActivities::shared().activityManager = activities;
    NewbieTasks::shared() = std::make_shared<TaskScreens>();
    RoomRouter::shared().lottery = [](const LotteryRoute&) -> RoomRouter::ScreenPtr {
      return std::make_shared<ComingSoonScreen>("抽奖");
    };
    index = IndexViewController::make();
    window->makeKeyAndVisible();
    navigation = QVNavigationController::withRootViewController(index);
    window->setRootViewController(navigation);
    ScreenHooks::setRootNavigationController(navigation);
    env.loop.runUntilIdle();
    // Loading the category is what creates the tab pages; the loop runs idle afterwards so that
    // tests find them ready.
    index->loadCurrentIndexWithItem(tabCategory());
    env.loop.runUntilIdle();
  }
  void TearDown() override {
    // These singletons outlive the fixture, and the next test must not meet this one's fakes.
    RoomActivities::shared().activityManager = nullptr;
    NewbieTasks::shared() = nullptr;
    RoomRouter::shared().lottery = nullptr;
  }

  std::shared_ptr<IndexHotViewController> hotList() const {
    const auto& pages = index->indexControllersDict();
    const auto it = pages.find("1");
    // Null when the page for tab "1" has not been created or is not a hot list, so callers assert
    // the result before using it.
    return it == pages.end() ? nullptr : std::dynamic_pointer_cast<IndexHotViewController>(it->second);
  }
  static std::vector<platform::Analytics::Record> bannerClicks() {
    std::vector<platform::Analytics::Record> found;
    for (const auto& r : platform::Analytics::shared().records()) {
      // The records hold other events as well, so they are filtered by name.
      if (r.name == "bannerClick") found.push_back(r);
    }
    return found;
  }
  // The screen on top of the root stack when it is not the home.
  std::shared_ptr<ComingSoonScreen> pushed() const {
    // One controller means the home alone. A top screen of another class also gives null, through
    // the cast below.
    if (navigation->viewControllers().size() < 2) return nullptr;
    return std::dynamic_pointer_cast<ComingSoonScreen>(navigation->viewControllers().back());
  }
};

TEST_F(HomeBannerTest, TheHomeOwnsTheBannerAndAClosedBannerIsNotAnnouncedAgain) {
  EXPECT_EQ(activities->owner.lock(), std::static_pointer_cast<QVActivityManagerDelegate>(index));
  // An empty optional does not equal false, so this also proves that the home made the call.
  EXPECT_EQ(activities->showAgain, false);
}

// Each link kind, tapped on the banner (a link's values are percent-escaped): the screen it opens (by title and
// parameters), or the web tab it turns to with what that tab is told.
TEST_F(HomeBannerTest, EachBannerLinkLeadsWhereItSays) {
  // One tapped link and what it should cause: a pushed screen, or a turn to the web tab with the
  // values sent to it. Empty optionals mean the notification must not carry that key.
  struct Case {
    const char* protocol;
    const char* screen;                    // the title of the screen pushed, or none
    std::vector<std::string> parameters;   // of the activity page
    std::optional<std::string> tabUrl;     // kNoticeKey_Url told to the web tabs
    std::optional<std::string> tabScript;  // kNoticeKey_JS
    int selectedSegment;                   // after the tap
  };
  const Case cases[] = {
      {"kuvkuv://kuvkuv::10::22:2;3:http%3A%2F%2F127.0.0.1%3A9%2Frank;23:show%28%27week%27%29",
       nullptr,
       {},
       "http://127.0.0.1:9/rank",
       "show('week')",
       1},
      {"kuvkuv://kuvkuv::10::22:2", nullptr, {}, std::nullopt, std::nullopt, 1},
      // No tab of the category has the id: the activity rules decide.
      {"kuvkuv://kuvkuv::10::22:9;18:11;21:5", "新手任务", {}, std::nullopt, std::nullopt, 0},
      {"kuvkuv://kuvkuv::8::21:7", "抽奖", {}, std::nullopt, std::nullopt, 0},
      {"kuvkuv://kuvkuv::8::21:6;3:http%3A%2F%2F127.0.0.1%3A9%2Fa",
       "官方活动",
       {"http://127.0.0.1:9/a", "活动", ""},
       std::nullopt,
       std::nullopt,
       0},
      {"kuvkuv://kuvkuv::2::3:http%3A%2F%2F127.0.0.1%3A9%2Fact;18:26",
       "官方活动",
       {"http://127.0.0.1:9/act", "活动", "26"},
       std::nullopt,
       std::nullopt,
       0},
      {"kuvkuv://kuvkuv::2::3:http%3A%2F%2F127.0.0.1%3A9%2Ftask;18:3", nullptr, {}, std::nullopt, std::nullopt, 0},
      {"http://127.0.0.1:9/act", nullptr, {}, std::nullopt, std::nullopt, 0},
      {"kuvkuv://kuvkuv::2", nullptr, {}, std::nullopt, std::nullopt, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.protocol);
    // An earlier case may have left the web tab selected; starting from 0 makes an index of 1 the
    // work of this tap.
    index->segmentButtonNavigation()->setCurrentSelectedIndex(0);
    std::vector<platform::Notification> told;
    // Declared after `told`, so it is destroyed before the vector its callback writes to.
    const auto token = platform::NotificationCenter::defaultCenter().observe(
        kLoadAppointUrlNotification, nullptr, [&](const platform::Notification& n) { told.push_back(n); });
    activities->tap(c.protocol);
    env.loop.runUntilIdle();
    const auto screen = pushed();
    if (c.screen) {
      ASSERT_TRUE(screen);
      EXPECT_EQ(screen->title(), c.screen);
      // Parameters are compared just for activity pages: the address, the item's name and the
      // value of field 18, which is "" when the link has none.
      if (!c.parameters.empty()) {
        EXPECT_EQ(screen->parameters(), c.parameters);
      }
    } else {
      EXPECT_FALSE(screen);
    }
    // Turning to the web tab sends exactly one notification even when the link carries neither
    // address nor script, as in the second case.
    EXPECT_EQ(told.size(), c.tabUrl || c.selectedSegment == 1 ? 1u : 0u);
    if (!told.empty()) {
      // A missing key gives a null pointer, turned into an empty optional below so that absence is
      // compared too.
      const auto* url = told[0].value<std::string>(kNoticeKey_Url);
      const auto* script = told[0].value<std::string>(kNoticeKey_JS);
      EXPECT_EQ(url ? std::optional<std::string>(*url) : std::nullopt, c.tabUrl);
      EXPECT_EQ(script ? std::optional<std::string>(*script) : std::nullopt, c.tabScript);
    }
    EXPECT_EQ(index->segmentButtonNavigation()->currentSelectedIndex(), c.selectedSegment);
    // Removes the pushed screen, or the next case would find it on the stack and take it for its
    // own.
    navigation->popToRootViewControllerAnimated(false);
    env.loop.runUntilIdle();
  }
}

TEST_F(HomeBannerTest, AnActivityPageLinkIsCountedAndItsPageAsksForTheBannersWhenLeft) {
  // Drops what was recorded while the home was set up, so the single click below belongs to this
  // tap.
  platform::Analytics::shared().clear();
  activities->tap("kuvkuv://kuvkuv::2::3:http%3A%2F%2F127.0.0.1%3A9%2Fact;18:26");
  const auto clicks = bannerClicks();
  ASSERT_EQ(clicks.size(), 1u);
  // The value logged is field 18 of the link.
  EXPECT_EQ(clicks[0].attributes.at("活动web页"), "26");
  const int before = activities->requests;
  // Called through the delegate interface, as an activity page would on being left. The home has
  // already made requests of its own, so the growth is checked rather than the total.
  std::static_pointer_cast<CommonWebViewControllerDelegate>(index)->loadBannerData();
  EXPECT_EQ(activities->requests, before + 1);
}

TEST_F(HomeBannerTest, TheHotListCarriesTheBannerFromItsCreationUntilTheServiceWithdrawsIt) {
  const auto hot = hotList();
  ASSERT_TRUE(hot);
  ASSERT_TRUE(hot->bannerHeader());
  // The same view object, not a second one built for the list.
  EXPECT_EQ(hot->bannerHeader(), index->bannerView());
  EXPECT_EQ(hot->bannerHeader()->frame().height(), IndexViewController::kBannerHeight);

  activities->hasBanner = false;
  // Handled while it is posted: the header is checked straight away, without turning the loop.
  platform::NotificationCenter::defaultCenter().post(QVActivityDisMissActivityViewNotificationName);
  EXPECT_FALSE(hot->bannerHeader());

  activities->hasBanner = true;
  platform::NotificationCenter::defaultCenter().post(QVActivityShowActivityViewNotificationName);
  EXPECT_TRUE(hot->bannerHeader());
}

TEST_F(HomeBannerTest, AClosedBannerLeavesTheHotListsForTheRun) {
  const auto hot = hotList();
  ASSERT_TRUE(hot && hot->bannerHeader());
  platform::Analytics::shared().clear();
  // Stands for the user pressing the banner's close button, which is logged as a banner click with
  // its own label.
  index->removeBannerViewFromIndexWithDeleteButton();
  EXPECT_FALSE(hot->bannerHeader());
  const auto clicks = bannerClicks();
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].attributes.at("label"), "关闭");
  // The manager still has a banner to give here, so it is the earlier closing that keeps the
  // header away.
  platform::NotificationCenter::defaultCenter().post(QVActivityShowActivityViewNotificationName);
  EXPECT_FALSE(hot->bannerHeader());
}

// What asks for the banners again: an accepted purchase only, a recharge, leaving an activity page.
TEST_F(HomeBannerTest, AcceptedPurchasesAndRechargesAskForTheBannersAgain) {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Each pair is a post and the number of requests it should add. The purchase result is an
  // optional flag, and an empty one counts like false: an unknown outcome asks for nothing.
  const std::vector<std::pair<std::function<void()>, int>> cases = {
      {[&] { center.post(IAPSuccessNotification, std::optional<bool>(true)); }, 1},
      {[&] { center.post(IAPSuccessNotification, std::optional<bool>(false)); }, 0},
      {[&] { center.post(IAPSuccessNotification, std::optional<bool>()); }, 0},
      {[&] { center.post(KRechargeSuccessNotification); }, 1},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    // Read anew for each case, so requests caused by earlier posts do not count.
    const int before = activities->requests;
    cases[i].first();
    EXPECT_EQ(activities->requests - before, cases[i].second) << i;
  }
}

}  // namespace
