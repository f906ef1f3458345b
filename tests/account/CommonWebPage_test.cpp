// The common web page: the in-app links by login state and entry rule, the title, the reloads,
// and links on a page of another host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountTestEnvironment.h"
#include "account/CommonWebViewController.h"
#include "dataservice/QVRoomItem.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/RecordingWebEngine.h"
#include "roomkit/RoomRouter.h"

namespace {

namespace ui = platform::ui;

// The screens the page asks the router and the room hook for, by what was asked.
struct RecordingRoutes {
  std::vector<std::string> asked;
  // The makers capture this object, so it must stay in place while a page can still follow links.
  RecordingRoutes() {
    auto& router = RoomRouter::shared();
    router.recharge = [this](const RechargeRoute& r) -> RoomRouter::ScreenPtr {
      // The entry and amount become one text, such as "chooser(10)"; a route without an amount
      // gives empty brackets.
      asked.push_back(std::string(r.entry == RechargeRoute::Entry::kModeChooser ? "chooser" : "iap") + "(" +
                      r.amount.value_or("") + ")");
      // A plain screen is enough: the page has something to push, and the tests can see the stack
      // grow.
      return std::make_shared<BaseUIViewController>();
    };
    router.vipCenter = [this](const VipCenterRoute& r) -> RoomRouter::ScreenPtr {
      asked.push_back("vip(" + std::to_string(static_cast<int>(r.page)) + ")");
      return std::make_shared<BaseUIViewController>();
    };
    ScreenHooks::setLiveRoomScreenMaker(
        [this](const std::shared_ptr<QVRoomItem>& room, const std::optional<std::string>&) {
          asked.push_back("room(" + room->roomId.value_or("") + ")");
          return std::make_shared<BaseUIViewController>();
        });
  }
  ~RecordingRoutes() {
    // The router is shared and outlives this object, so its two makers are removed before the list
    // they write to is gone.
    RoomRouter::shared().recharge = nullptr;
    RoomRouter::shared().vipCenter = nullptr;
  }
};

// The member order matters: the environment is built first, since the page needs its service and
// window, and it is destroyed last.
struct PageFixture {
  AccountTestEnvironment env;
  RecordingRoutes routes;
  std::shared_ptr<CommonWebViewController> page;

  explicit PageFixture(const std::string& url = {}, const std::optional<std::string>& activityId = std::nullopt) {
    // An empty url means a page on the loopback service's own host, where in-app links are acted
    // on. Passing another host turns them into ordinary navigation.
    page = CommonWebViewController::makeWithActivity(url.empty() ? env.service.baseUrl() + "/web/activity.html" : url,
                                                     activityId);
    env.push(page);
  }
  // Asks the page's delegate method directly, so the link is judged without a real load. The
  // result is the page's answer on whether the web view may go on.
  bool open(const std::string& link) const { return page->shouldStartLoadWithRequest(*page->webView(), {link}, {}); }
  // The alert is looked for among the window's subviews, not the page's; a hidden one is skipped
  // and null means none is showing.
  std::shared_ptr<CommandAlertView> loginAlert() const {
    for (const auto& v : env.window->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(v); alert && alert->isVisible()) return alert;
    }
    return nullptr;
  }
};

// Call this after building the fixture, because the environment's constructor resets the user
// manager.
void logIn(bool on, const std::string& isIAPPage) {
  UserManager::shareUserManager().setIsLogin(on);
  UserManager::shareUserManager().userItem()->isIAPPage = isIAPPage;
}

// Each row gives a link, the login state and the entry rule, then the answer and the screens asked
// for. With 18:26 the rule "1" leads to the iap entry and "0" to the chooser, but 18:9 goes to the
// chooser with amount 10 even under "1". For 18:2;20:1 the amount 1 reaches the chooser and is
// absent from the iap route. The room link works for a guest.
TEST(CommonWebPage, LinksActByLoginAndEntryRule) {
  struct Case {
    std::string link;
    bool loggedIn;
    std::string isIAPPage;
    bool answer;
    std::vector<std::string> asked;
  };
  const std::string r = "kuvkuv://kuvkuv::5::";
  const std::vector<Case> cases = {
      {r + "13:1;18:26", false, "1", false, {}},
      {r + "13:1;18:26", true, "1", true, {"iap()"}},
      {r + "13:1;18:26", true, "0", true, {"chooser()"}},
      {r + "13:1;18:9", true, "1", true, {"chooser(10)"}},
      {r + "13:1;18:2;20:1", true, "0", true, {"chooser(1)"}},
      {r + "13:1;18:2;20:1", true, "1", true, {"iap()"}},
      {r + "13:1;18:2", true, "0", true, {"chooser()"}},
      {r + "13:2", true, "1", true, {"vip(1)"}},
      {r + "13:3", true, "1", true, {}},
      {r + "13:1;18:5", true, "1", true, {}},
      {"kuvkuv://kuvkuv::1::1:12345", false, "1", true, {"room(12345)"}},
      {"kuvkuv://kuvkuv::9::1:2", true, "1", true, {}},
      {"http://example.org/page.html", true, "1", true, {}},
  };
  for (const auto& c : cases) {
    // A new fixture for each row, so the asked list, the stack and the alerts start empty.
    PageFixture f;
    logIn(c.loggedIn, c.isIAPPage);
    const size_t depth = f.env.depth();
    EXPECT_EQ(f.open(c.link), c.answer) << c.link;
    EXPECT_EQ(f.routes.asked, c.asked) << c.link;
    // A row that asks for a screen must add exactly one to the stack; the others must leave it as
    // it was.
    EXPECT_EQ(f.env.depth(), depth + (c.asked.empty() ? 0 : 1)) << c.link;
    const auto alert = f.loginAlert();
    // The alert and a false answer go together: in this table that is the guest's recharge link.
    EXPECT_EQ(alert != nullptr, !c.answer) << c.link;
    if (alert) {
      EXPECT_EQ(alert->tag(), CommonWebViewController::kLoginAlertTag);
    }
  }
}

TEST(CommonWebPage, TheLoginAlertOpensTheHubFromAPage) {
  PageFixture f;
  logIn(false, "1");
  EXPECT_FALSE(f.open("kuvkuv://kuvkuv::5::13:2"));
  const auto alert = f.loginAlert();
  ASSERT_TRUE(alert);
  // The left button leaves the page on top. The same alert object can then be used for the right
  // button, as the handler is called directly.
  f.page->commandAlert(*alert, CommandAlertView::kLeftButtonIndex);
  EXPECT_EQ(f.env.top(), f.page);
  f.page->commandAlert(*alert, CommandAlertView::kRightButtonIndex);
  const auto hub = std::dynamic_pointer_cast<LoginHubViewController>(f.env.top());
  ASSERT_TRUE(hub);
  EXPECT_EQ(hub->pushRemindLoginVCType(), RemindLoginViewController::PushType::kScreen);
}

TEST(CommonWebPage, APageLinkOpensTheRedDiamondPageUnderTheActivityTitle) {
  PageFixture f;
  // The address is percent-encoded inside the link, so %3A%2F%2F must come out as "://" in the
  // next page's url.
  EXPECT_TRUE(f.open("kuvkuv://kuvkuv::2::3:http%3A%2F%2F127.0.0.1%2Fvip.html"));
  const auto next = std::dynamic_pointer_cast<CommonWebViewController>(f.env.top());
  ASSERT_TRUE(next);
  EXPECT_EQ(next->requestUrlStr(), "http://127.0.0.1/vip.html");
  EXPECT_EQ(next->titileStr(), std::optional<std::string>("红钻会员介绍"));
  // The stored title and the shown one differ here: the label falls back to the general activity
  // title.
  EXPECT_EQ(next->titleLab->text(), "官方活动");
}

// Four ways of making a page go through the same check. Neither a different given title nor the
// activity's own name reaches the label.
TEST(CommonWebPage, OnlyTheLotteryRulesShowTheirOwnTitle) {
  AccountTestEnvironment env;
  const std::string url = env.service.baseUrl() + "/web/activity.html";
  QVActivityItem item;
  item.activityName = "新人礼包";
  const std::vector<std::pair<std::shared_ptr<CommonWebViewController>, std::string>> cases = {
      {CommonWebViewController::makeWithTitle(url, "抽奖规则"), "抽奖规则"},
      {CommonWebViewController::makeWithTitle(url, "红钻会员介绍"), "官方活动"},
      {CommonWebViewController::make(url, item, std::string("7")), "官方活动"},
      {CommonWebViewController::makeWithActivity(url, std::nullopt), "官方活动"},
  };
  for (const auto& [page, title] : cases) {
    env.push(page);
    EXPECT_EQ(page->titleLab->text(), title);
  }
}

// The same two links ask for a login or a room on the service's own page. Here both are let
// through with no route and no alert, even for a guest.
TEST(CommonWebPage, LinksOnAnotherHostsPageAreOrdinaryNavigation) {
  PageFixture f("http://example.org/activity.html");
  logIn(false, "1");
  EXPECT_TRUE(f.open("kuvkuv://kuvkuv::5::13:1;18:26"));
  EXPECT_TRUE(f.open("kuvkuv://kuvkuv::1::1:12345"));
  EXPECT_TRUE(f.routes.asked.empty());
  EXPECT_FALSE(f.loginAlert());
}

// The count needs both the activity id "26" and a fitting link: 18:26 and 13:2 count once, 18:2
// and 18:9 do not, and id "7" does not count even with 18:26.
TEST(CommonWebPage, TheFirstRechargeActivityIsCountedWhenItOpensARecharge) {
  struct Case {
    std::optional<std::string> activityId;
    std::string link;
    size_t events;
  };
  const std::vector<Case> cases = {
      {"26", "kuvkuv://kuvkuv::5::13:1;18:26", 1}, {"26", "kuvkuv://kuvkuv::5::13:2", 1},
      {"26", "kuvkuv://kuvkuv::5::13:1;18:2", 0},  {"26", "kuvkuv://kuvkuv::5::13:1;18:9", 0},
      {"7", "kuvkuv://kuvkuv::5::13:1;18:26", 0},
  };
  for (const auto& c : cases) {
    // The environment clears the shared analytics records when it is built, so the count below
    // covers this case alone.
    PageFixture f({}, c.activityId);
    logIn(true, "1");
    f.open(c.link);
    size_t events = 0;
    for (const auto& rec : platform::Analytics::shared().records()) {
      // The label's presence is tested first because at() throws on a missing key.
      if (rec.name == "enterEncharge" && rec.attributes.count("label") && rec.attributes.at("label") == "首充活动")
        ++events;
    }
    EXPECT_EQ(events, c.events) << c.link;
  }
}

TEST(CommonWebPage, ThePageReloadsOnLoginLogoutAndRechargeAndOnEveryAppearance) {
  PageFixture f;
  auto& engine = dynamic_cast<ui::RecordingWebEngine&>(f.page->webView()->engine());
  // Taken after the page was pushed, so its first load is not part of the counts below.
  const size_t loads = engine.loads().size();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(UserLoginSuccessNotification);
  center.post("KRechargeSuccessNotification");
  center.post("IAPSuccessNotification");
  center.post(UserLogOutWithGestureIDNotification);
  // Checked without running the loop, so the four reloads must happen while the notifications are
  // being posted.
  EXPECT_EQ(engine.loads().size(), loads + 4);
  // Covering the page and returning to it adds one load in total, for the new appearance.
  f.env.push(std::make_shared<BaseUIViewController>());
  f.env.navigation->popViewControllerAnimated(false);
  f.env.settle();
  EXPECT_EQ(engine.loads().size(), loads + 5);
}

}  // namespace
