/*
 * Shows a web page inside the app and turns certain links on it into app actions. The make
 * functions store the address and subscribe to login, logout and purchase notifications, each of
 * which loads the stored address again. A link goes from shouldStartLoadWithRequest() through
 * actOnLink() to a room, another web page or a recharge screen; a recharge without a login raises
 * an alert instead, whose right button leads to the login hub.
 */
#include "account/CommonWebViewController.h"

#include "account/LoginHubViewController.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/RechargeEntry.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "foundation/CustomUrlManager.h"
#include "platform/Analytics.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "roomkit/RoomRouter.h"
#include "screens/WebLoginCookies.h"

namespace ui = platform::ui;
using WebPage = CommonWebViewController;

namespace {
constexpr int kNoNetworkPageTag = 10001;
constexpr char kRechargeSuccessNotification[] = "KRechargeSuccessNotification";
constexpr char kIAPSuccessNotification[] = "IAPSuccessNotification";
constexpr int kCoins = 0;
constexpr int kRedDiamonds = 1;

// An absent key gives nullopt, while a key present with an empty value gives an empty string.
std::optional<std::string> keyOf(const std::map<std::string, std::string>& keys, const char* key) {
  const auto it = keys.find(key);
  return it == keys.end() ? std::nullopt : std::optional<std::string>(it->second);
}

}  // namespace

std::shared_ptr<WebPage> WebPage::make(const std::string& url, const std::optional<QVActivityItem>& item,
                                       const std::optional<std::string>& activityId) {
  auto page = std::make_shared<WebPage>();
  page->activityId_ = activityId;
  page->requestUrlStr_ = url;
  page->titileStr_ = item ? item->activityName : std::string();
  // Has to wait until make_shared has returned, as addNotification() calls shared_from_this().
  page->addNotification();
  return page;
}

std::shared_ptr<WebPage> WebPage::makeWithActivity(const std::string& url,
                                                   const std::optional<std::string>& activityId) {
  auto page = std::make_shared<WebPage>();
  page->requestUrlStr_ = url;
  page->activityId_ = activityId;
  page->addNotification();
  return page;
}

std::shared_ptr<WebPage> WebPage::makeWithTitle(const std::string& url, const std::string& title) {
  auto page = std::make_shared<WebPage>();
  page->requestUrlStr_ = url;
  page->titileStr_ = title;
  page->addNotification();
  return page;
}

WebPage::CommonWebViewController() : BaseUIWebViewController(kLayoutName) {}

const ui::LayoutBindings& WebPage::layoutBindings() const {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<WebPage>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("titleLab", &WebPage::titleLab)
                                              .outlet("contentView", &WebPage::contentView)
                                              .action("backButtonEvent:", &WebPage::backButtonEvent);
  return table;
}

void WebPage::addNotification() {
  const std::weak_ptr<WebPage> weak = std::static_pointer_cast<WebPage>(shared_from_this());
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {UserLoginSuccessNotification, kIAPSuccessNotification, kRechargeSuccessNotification,
                           UserLogOutWithGestureIDNotification}) {
    // The handler holds the page weakly, so a subscription does not keep a closed page alive.
    reloads_.push_back(center.observe(name, nullptr, [weak](const platform::Notification&) {
      if (const auto self = weak.lock()) self->reload();
    }));
  }
}

void WebPage::reload() { loadRequest(requestUrlStr_); }

std::string WebPage::shownTitle() const {
  // Only the lottery rules title is shown as given; any other stored title, or none, becomes the
  // default one.
  return titileStr_ == std::optional<std::string>(kLotteryRulesTitle) ? kLotteryRulesTitle : kDefaultTitle;
}

void WebPage::viewDidLoad() {
  BaseUIWebViewController::viewDidLoad();
  if (titleLab) titleLab->setText(shownTitle());
  reload();
  checkNetState();
}

void WebPage::viewWillAppear(bool animated) {
  BaseUIWebViewController::viewWillAppear(animated);
  if (contentView && webView()) {
    // The frame is contentView's bounds rather than its frame, because the web view becomes its
    // child and is placed in its coordinates.
    webView()->setFrame(contentView->bounds());
    contentView->addSubview(webView());
  }
}

void WebPage::viewDidAppear(bool animated) {
  BaseUIWebViewController::viewDidAppear(animated);
  if (contentView && webView()) {
    if (const auto noNetwork = webView()->viewWithTag(kNoNetworkPageTag)) {
      auto frame = noNetwork->frame();
      frame.origin.y = kNoNetworkPageTop;
      noNetwork->setFrame(frame);
    }
  }
  // Loads again at every appearance, so coming back from a pushed screen such as login or recharge
  // refreshes the page.
  reload();
}

void WebPage::webViewDidStartLoad(ui::WebView& /*webView*/) {
  if (contentView) showWaitingHUDInView(contentView);
}

void WebPage::backButtonEvent() {
  if (const auto d = delegate_.lock()) d->loadBannerData();
  // Popping may drop the last reference to this page, so one is held until the method returns.
  const auto keep = shared_from_this();
  customPopViewControllerWithLevel(1, true);
}

bool WebPage::shouldStartLoadWithRequest(ui::WebView& webView, const ui::URLRequest& request,
                                         ui::WebViewNavigationType type) {
  // Read before the base class handles the request, so the address can be put back if the link
  // turns out to be an in-app one.
  const std::string current = urlString();
  BaseUIWebViewController::shouldStartLoadWithRequest(webView, request, type);
  const auto item = CustomUrlManager::seperateUrlWithUrl(request.url);
  if (!item || !item->action) return true;
  // An in-app link leaves the page where it is: the page shown stays the current one.
  setUrlString(current);
  // Links act only on the service's own pages; elsewhere they are ordinary navigation.
  const auto host = getDomainWith(current);
  // The host tested is that of the page on show, not of the link's target; a page without a host
  // counts as foreign.
  if (!host || !WebLoginCookies::isServiceHost(*host)) return true;
  return actOnLink(request.url);
}

// The caller must already have found that the URL parses to an item, as the result is used
// unchecked here. An unrecognised action does nothing and returns true; false comes only from a
// recharge without a login.
bool WebPage::actOnLink(const std::string& url) {
  KUV_ASSERT_MAIN_THREAD();
  const auto item = CustomUrlManager::seperateUrlWithUrl(url);
  const std::string action = item->action.value_or("");
  const auto& keys = item->customUrlDict;
  if (action == CustomUrlActionEnterRoom) {
    auto room = std::make_shared<QVRoomItem>();
    room->roomId = keyOf(keys, CustomUrlKeyRoomId).value_or("");
    enterLiveRoomWithRoomItem(room, std::nullopt);
  } else if (action == CustomUrlActionOpenWebPage) {
    customPushViewController(makeWithTitle(keyOf(keys, CustomUrlKeyUrl).value_or(""), kRedDiamondTitle));
  } else if (action == CustomUrlActionRecharge) {
    return recharge(keys);
  }
  return true;
}

// Chooses the screen from the link's keys: 13=2 asks for red diamonds, 13=1 with 18=9 for the mode
// chooser with amount 10. A combination matching no branch opens nothing and still returns true.
bool WebPage::recharge(const std::map<std::string, std::string>& keys) {
  if (!UserManager::shareUserManager().isLogin()) {
    showLoginAlert();
    // False travels back through shouldStartLoadWithRequest() and keeps the web view from
    // following the link.
    return false;
  }
  const auto kind = keyOf(keys, "13");
  const auto activity = keyOf(keys, "18");
  const auto style = keyOf(keys, "20");
  const std::string isIAPPage = UserManager::shareUserManager().userItem()->isIAPPage;
  const bool modeChooser = rechargeOpensModeChooser(isIAPPage);
  auto& router = RoomRouter::shared();
  if (kind == "2") {
    enterRechargePageWithRechargeType(kRedDiamonds, activityId_);
  } else if (kind == "1") {
    if (activity == kFirstRechargeActivity) {
      enterRechargePageWithRechargeType(kCoins, activityId_);
    } else if (activity == "2") {
      RechargeRoute route;
      route.entry = RechargeRoute::entryFor(isIAPPage);
      // Amount and offer are set only when the account's entry rule gives the chooser and key 20
      // is 1; otherwise the route carries the entry alone.
      if (modeChooser && style == "1") {
        route.amount = "1";
        route.offer = RechargeRoute::Offer::kFixedCoins;
      }
      // An empty answer from the router pushes nothing and leaves the page as it is.
      if (auto screen = router.screenFor(route)) customPushViewController(screen);
    } else if (activity == "9") {
      // The ten-yuan gift bag: the chooser for ten yuan, whatever the entry rule says.
      RechargeRoute route;
      route.entry = RechargeRoute::Entry::kModeChooser;
      route.amount = "10";
      route.offer = RechargeRoute::Offer::kTenGiftBag;
      if (auto screen = router.screenFor(route)) customPushViewController(screen);
    }
  }
  return true;
}

void WebPage::enterRechargePageWithRechargeType(int type, const std::optional<std::string>& activityId) {
  // A missing activity id never equals the constant, so the event is logged just for pages made
  // with the first-recharge activity, for coins and red diamonds alike.
  if (activityId == std::optional<std::string>(kFirstRechargeActivity)) {
    platform::Analytics::shared().event("enterEncharge", {{"label", "首充活动"}});
  }
  auto& router = RoomRouter::shared();
  RoomRouter::ScreenPtr screen;
  if (type == kRedDiamonds) {
    screen = router.screenFor(VipCenterRoute{"", "", VipCenterRoute::Page::kRedDiamonds});
  } else if (type == kCoins) {
    RechargeRoute route;
    route.entry = RechargeRoute::entryFor(UserManager::shareUserManager().userItem()->isIAPPage);
    screen = router.screenFor(route);
  }
  // A type other than the two above leaves screen empty, and nothing is pushed.
  if (screen) customPushViewController(screen);
}

void WebPage::showLoginAlert() {
  auto alert = CommandAlertView::create(std::string("温馨提示"), std::string("客官抱歉,您还没有登录帐号哦..."),
                                        std::static_pointer_cast<WebPage>(shared_from_this()), 0);
  alert->setRightButtonTitle(std::string("登录/注册"), std::nullopt, std::nullopt);
  alert->setTag(kLoginAlertTag);
  alert->show();
}

void WebPage::commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) {
  // Alerts are told apart by tag, so only the right button of the alert raised by showLoginAlert()
  // opens the hub.
  if (alert.tag() != kLoginAlertTag || clickedBtnIndex != CommandAlertView::kRightButtonIndex) return;
  auto hub = LoginHubViewController::make();
  hub->setPushRemindLoginVCType(RemindLoginViewController::PushType::kScreen);
  customPushViewController(hub);
}
