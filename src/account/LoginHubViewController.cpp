/*
 * Runs the login choices of one screen and, for QQ and Weibo, the chain from button tap to closed
 * hub. A tap hands the platform's item to the sign-in manager and observes the outcome; success
 * sends the open id and token to the service, whose answer logs the user in and starts a timer.
 * From then on the task check or the timer, whichever comes first, decides how the hub leaves. The
 * waiting indicator spans this chain. How the hub was opened, held as push type and enter source,
 * governs skipping, going back and the analytics key.
 */
#include "account/LoginHubViewController.h"

#include <any>
#include <map>

#include "account/AccountNotifications.h"
#include "account/AccountTasks.h"
#include "account/ThirdLoginRecord.h"
#include "account/UserKuvLoginViewController.h"
#include "account/UserRegisteredViewController.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/ThirdPlatNativeLoginManager.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserManager.h"
#include "platform/Analytics.h"
#include "platform/ApplicationNotifications.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/QQSignInKit.h"
#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutBindings.h"

namespace ui = platform::ui;

namespace {

std::shared_ptr<ThirdPlatNativeLoginManager>& signInOverride() {
  static std::shared_ptr<ThirdPlatNativeLoginManager> manager;
  return manager;
}

ThirdPlatNativeLoginManager& signInManager() {
  if (const auto& own = signInOverride()) return *own;
  return ThirdPlatNativeLoginManager::defaultManager();
}

platform::NotificationCenter& center() { return platform::NotificationCenter::defaultCenter(); }

// After the hub stopped waiting: the first login is still recorded when the check is answered.
void recordWhenTheCheckComes(const std::string& userId) {
  // One static slot serves all hubs: a second call replaces the first observation. The closure
  // carries only the user id, so no hub is kept alive by it.
  static platform::ObserverToken late;
  late = center().observe(thirdLoginShowTaskNotification, nullptr, [userId](const platform::Notification&) {
    if (accountNewbieTasks().isMeetTaskConditions() && ThirdLoginRecord::isFirstLogin(userId)) {
      ThirdLoginRecord::add(userId);
    }
    // Drops this observation on a later turn (not inside its own delivery).
    platform::RunLoop::main().postAsync([] { late.reset(); });
  });
}

}  // namespace

std::shared_ptr<LoginHubViewController> LoginHubViewController::make() {
  return std::make_shared<LoginHubViewController>(2);
}

// Until the opener sets a push type it stays kNotSet; a skip then only restores touches, and a
// back command is left to the stack.
std::shared_ptr<LoginHubViewController> LoginHubViewController::makeStartUpReminder() {
  auto hub = std::make_shared<LoginHubViewController>(1);
  hub->pushRemindLoginVCType_ = PushType::kNotSet;
  return hub;
}

std::shared_ptr<LoginHubViewController> LoginHubViewController::make(
    PushType pushType, DragBack canDragBackType, std::weak_ptr<LoginSuccessDelegate> delegate,
    const std::weak_ptr<RemindLoginViewControllerDelegate>& remindDelegate) {
  auto hub = pushType == PushType::kStartUp ? makeStartUpReminder() : make();
  hub->setPushRemindLoginVCType(pushType);
  hub->setCanDragBackType(canDragBackType);
  hub->setDelegate(std::move(delegate));
  hub->setRemindDelegate(remindDelegate);
  return hub;
}

void LoginHubViewController::setSignInManager(std::shared_ptr<ThirdPlatNativeLoginManager> manager) {
  signInOverride() = std::move(manager);
}

// Application ids registered with the two platforms (settings of the product).
std::string LoginHubViewController::qqAppId() { return "100371282"; }
std::string LoginHubViewController::weiboAppKey() { return "2045436852"; }

LoginHubViewController::LoginHubViewController(int32_t enterSourse)
    : RemindLoginViewController(kLayoutName), enterSourse_(enterSourse) {
  // Coming back from the QQ or Weibo application without an answer must not leave it spinning.
  foreground_ = center().observe(platform::UIApplicationWillEnterForegroundNotification, nullptr,
                                 [this](const platform::Notification&) { hideWaitingHUD(); });
}

LoginHubViewController::~LoginHubViewController() {
  // Pending requests hold the hub weakly: nothing is delivered once it has gone.
  if (taskCheckTimer_) taskCheckTimer_->invalidate();
}

const ui::LayoutBindings& LoginHubViewController::layoutBindings() const {
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<LoginHubViewController>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("tencentLoginBtn", &LoginHubViewController::tencentLoginBtn)
          .outlet("tencentBtnLine", &LoginHubViewController::tencentBtnLine)
          .outlet("weiboLoginBtn", &LoginHubViewController::weiboLoginBtn)
          .action("QVUserLoginButtonEvent:", &LoginHubViewController::QVUserLoginButtonEvent)
          .action("registerButtonEvent:", &LoginHubViewController::registerButtonEvent)
          .action("thirdPlatLogin:", &LoginHubViewController::thirdPlatLogin)
          .action("onClickedSkipButton:", &LoginHubViewController::onClickedSkipButton);
  return table;
}

void LoginHubViewController::viewWillAppear(bool animated) {
  RemindLoginViewController::viewWillAppear(animated);
  const bool hasQQ = platform::QQSignInKit::shared() && platform::QQSignInKit::shared()->isQQInstalled();
  if (const auto button = tencentLoginBtn.lock()) button->setHidden(!hasQQ);
  if (const auto line = tencentBtnLine.lock()) line->setHidden(!hasQQ);
  // Weibo alone sits in the middle; beside QQ, on the right half.
  if (const auto weibo = weiboLoginBtn.lock()) {
    // On a 320 point wide view the button's centre goes to x = 240 beside QQ and to 160 alone; y
    // is kept.
    auto center = weibo->center();
    center.x = view()->bounds().size.width * (hasQQ ? 0.75 : 0.5);
    weibo->setCenter(center);
  }
  // The drag setting belongs to the navigation controller, not to this screen, so
  // viewWillDisappear turns it on again under the same condition.
  if (canDragBackType_ == DragBack::kOff) setNavigationControllerDragEnabled(false);
}

void LoginHubViewController::viewWillDisappear(bool animated) {
  RemindLoginViewController::viewWillDisappear(animated);
  if (canDragBackType_ == DragBack::kOff) setNavigationControllerDragEnabled(true);
}

// A skip is keyed by the push type, other taps by the enter source, which is fixed at
// construction. Skipping a room alert sends 登录 with 跳过; tapping QQ in the start-up hub sends 启动
// with 腾讯QQ. Without a key no event goes out.
void LoginHubViewController::sendAnalytics(const std::string& value, bool skip) {
  std::string key;
  if (skip) {
    if (pushRemindLoginVCType_ == PushType::kStartUp) key = "启动";
    if (pushRemindLoginVCType_ == PushType::kScreen || pushRemindLoginVCType_ == PushType::kRoomAlert) key = "登录";
  } else {
    if (enterSourse_ == 1) key = "启动";
    if (enterSourse_ == 2) key = "登录";
  }
  if (key.empty()) return;
  platform::Analytics::shared().event(kAnalyticsEvent, {{key, value}});
}

void LoginHubViewController::QVUserLoginButtonEvent() {
  sendAnalytics("KuvKuv帐号", false);
  customPushViewController(UserKuvLoginViewController::make());
}

void LoginHubViewController::registerButtonEvent() {
  sendAnalytics("注册", false);
  customPushViewController(UserRegisteredViewController::make());
}

// Touches are turned off first and each branch must turn them on again, itself or through popHub;
// a branch that forgets leaves the hub dead to taps.
void LoginHubViewController::onClickedSkipButton() {
  KUV_ASSERT_MAIN_THREAD();
  view()->setUserInteractionEnabled(false);
  switch (pushRemindLoginVCType_) {
    case PushType::kStartUp:
      sendAnalytics("跳过", true);
      // The start-up hub does not pop itself here; it only posts, and leaving is up to whoever
      // observes the notification.
      center().post(remindLoginPagePopNotification);
      view()->setUserInteractionEnabled(true);
      break;
    case PushType::kScreen:
      sendAnalytics("跳过", true);
      center().post(OnReceivedSkipButtonClickedNotification);
      popHub();
      break;
    case PushType::kRoomAlert: {
      sendAnalytics("跳过", true);
      // The room is told before the pop, which goes two levels at once and so takes the screen
      // under the hub with it.
      if (const auto room = remindDelegate_.lock()) room->closeliveRoomInLoginView();
      const auto keep = shared_from_this();
      customPopViewControllerWithLevel(2, true);
      view()->setUserInteractionEnabled(true);
      break;
    }
    default:
      // A hub opened without a way to leave it: it must still take the user's other taps.
      view()->setUserInteractionEnabled(true);
      break;
  }
}

// Must agree with handleBack: kPass goes with its false and kGoes with its true, both decided by
// kNotSet alone.
platform::ui::BackAnswer LoginHubViewController::backAnswer() {
  return pushRemindLoginVCType_ == PushType::kNotSet ? platform::ui::BackAnswer::kPass
                                                     : platform::ui::BackAnswer::kGoes;
}

bool LoginHubViewController::handleBack() {
  if (pushRemindLoginVCType_ == PushType::kNotSet) return false;
  onClickedSkipButton();
  return true;
}

// The pop can drop the last outside reference to the hub, so keep holds it until the view has been
// used once more.
void LoginHubViewController::popHub() {
  const auto keep = shared_from_this();
  customPopViewController();
  view()->setUserInteractionEnabled(true);
}

// ---- QQ and Weibo -------------------------------------------------------------------------------

void LoginHubViewController::thirdPlatLogin(ui::Control& sender) { thirdPlatLoginWithTag(sender.tag()); }

void LoginHubViewController::thirdPlatLoginWithTag(int tag) {
  KUV_ASSERT_MAIN_THREAD();
  int64_t platform = 0;
  ThirdPlatLoginItem item;
  if (tag == kQQButtonTag) {
    sendAnalytics("腾讯QQ", false);
    platform = kThirdPlatQQ;
    // The second field joins a fixed prefix to the id, the form of the callback URL scheme through
    // which QQ and Weibo return to an application.
    item = {kThirdPlatQQ, "tencent" + qqAppId(), qqAppId()};
  } else if (tag == kWeiboButtonTag) {
    sendAnalytics("新浪微博", false);
    platform = kThirdPlatWeibo;
    item = {kThirdPlatWeibo, "wb" + weiboAppKey(), weiboAppKey()};
  } else {
    return;
  }
  showWaitingHUD();
  auto& manager = signInManager();
  manager.setThirdPlatLoginItem(item, platform);
  manager.loginWithThirdPlat(platform);
  observeSignIn();
  // Kept across attempts: a cancelled QQ try followed by Weibo finds the observation active and
  // adds no second one. After a time-out it has been dropped and is made anew.
  if (!taskCheck_.isActive()) {
    taskCheck_ = center().observe(
        thirdLoginShowTaskNotification, nullptr,
        platform::bindWeak(std::static_pointer_cast<LoginHubViewController>(shared_from_this()),
                           [](LoginHubViewController& s, const platform::Notification&) { s.taskCheckAnswered(); }));
  }
}

void LoginHubViewController::observeSignIn() {
  const auto self = std::static_pointer_cast<LoginHubViewController>(shared_from_this());
  // Each registered exactly once: a new attempt replaces the observations of an earlier one.
  signInSuccess_ = center().observe(kThirdPlatNativeLoginManagerLoginSuccessNotification, nullptr,
                                    platform::bindWeak(self, &LoginHubViewController::signInSucceeded));
  signInFailed_ = center().observe(
      kThirdPlatNativeLoginManagerLoginFailedNotification, nullptr,
      platform::bindWeak(self, [](LoginHubViewController& s, const platform::Notification&) { s.signInFailed(); }));
  signInCancel_ = center().observe(
      kThirdPlatNativeLoginManagerLoginCancelNotification, nullptr,
      platform::bindWeak(self, [](LoginHubViewController& s, const platform::Notification&) { s.signInCancelled(); }));
}

// Runs first in each outcome, so one attempt yields one outcome and later posts of the manager
// pass this hub by.
void LoginHubViewController::stopObservingSignIn() {
  signInSuccess_.reset();
  signInFailed_.reset();
  signInCancel_.reset();
}

void LoginHubViewController::signInSucceeded(const platform::Notification& n) {
  stopObservingSignIn();
  // An entry missing from the notification reads as null and becomes an empty string or 0; the
  // request is sent all the same.
  const auto* openIdValue = n.value<std::string>(kThirdPlatNativeLoginManagerParamItemOpenIdKey);
  const auto* tokenValue = n.value<std::string>(kThirdPlatNativeLoginManagerParamItemAccessTokenKey);
  const auto* expiryValue = n.value<double>(kThirdPlatNativeLoginManagerParamItemExpireDateKey);
  const auto* platValue = n.value<int64_t>(kThirdPlatNativeLoginManagerParamItemPartyTypeKey);
  const std::string openId = openIdValue ? *openIdValue : std::string();
  const std::string token = tokenValue ? *tokenValue : std::string();
  const double expiry = expiryValue ? *expiryValue : 0;
  const int64_t plat = platValue ? *platValue : 0;
  const auto& config = NetConfiguration::sharedNetConfig().configItem();
  // Weibo takes the sina id and any other party type, 0 included, the QQ one; an id the
  // configuration lacks becomes empty.
  const std::string partyId =
      (plat == kThirdPlatWeibo ? config.platform_tid_sina : config.platform_tid_qq).value_or("");
  StringDict userInfo;
  userInfo.set("openId", openId);
  userInfo.set("partyType", std::to_string(plat));
  const auto self = std::static_pointer_cast<LoginHubViewController>(shared_from_this());
  UserCenterRequests::sendThirdPlatUserLoginRequestWithOpenId(
      openId, token, expiry, partyId, NetConfiguration::sharedNetConfig().getOemid(), userInfo, self,
      platform::bindWeak(self, &LoginHubViewController::bindSucceeded),
      platform::bindWeak(self, &LoginHubViewController::bindFailed));
  // Shown again because coming back from the other application triggers the foreground observer,
  // which hides it, while the binding request still has to be waited for.
  showWaitingHUD();
}

// Serves a failed sign-in and, through bindFailed, a failed binding; in the second case the
// observations are already gone and resetting them again changes nothing.
void LoginHubViewController::signInFailed() {
  stopObservingSignIn();
  hideWaitingHUD();
  showAutoDismissTextAlert(std::string(accounttexts::kRequestFailed), view());
}

void LoginHubViewController::signInCancelled() {
  stopObservingSignIn();
  hideWaitingHUD();
}

void LoginHubViewController::bindSucceeded(const ResponsePtr& /*response*/) {
  KUV_ASSERT_MAIN_THREAD();
  // Both flags are set before the post, so observers of the login already read the new state.
  UserManager::shareUserManager().setIsLogin(true);
  accountNewbieTasks().setIsThirdLogin(true);
  center().post(UserLoginSuccessNotification);
  // Locked twice: here to skip the later turn when there is no delegate, and again on that turn,
  // when the opener may have gone.
  if (const auto delegate = delegate_.lock()) {
    const std::weak_ptr<LoginSuccessDelegate> weak = delegate;
    platform::RunLoop::main().postAsync([weak] {
      if (const auto d = weak.lock()) d->userLoginSuccessDelegate();
    });
  }
  // The waiting indicator stays until the task check is answered, at most this long.
  waitingForTaskCheck_ = true;
  if (taskCheckTimer_) taskCheckTimer_->invalidate();
  taskCheckTimer_ = platform::Timer::scheduledTimer(
      platform::seconds(kTaskCheckTimeOutSeconds), false,
      platform::bindWeak(std::static_pointer_cast<LoginHubViewController>(shared_from_this()),
                         &LoginHubViewController::taskCheckTimedOut));
}

void LoginHubViewController::bindFailed(const ResponsePtr& /*response*/) { signInFailed(); }

void LoginHubViewController::taskCheckTimedOut() {
  taskCheckTimer_ = nullptr;
  // An answer clears this flag, so a timer firing after it does nothing and the hub is not popped
  // twice.
  if (!waitingForTaskCheck_) return;
  waitingForTaskCheck_ = false;
  // Dropping the hub's own observation leaves a late answer to recordWhenTheCheckComes alone, so a
  // closed hub pushes no task screen. The user id is read now, since another user may be logged in
  // when the answer comes.
  taskCheck_.reset();
  recordWhenTheCheckComes(UserManager::shareUserManager().getSavingUserId());
  hideWaitingHUD();
  popHub();
}

void LoginHubViewController::taskCheckAnswered() {
  KUV_ASSERT_MAIN_THREAD();
  waitingForTaskCheck_ = false;
  if (taskCheckTimer_) {
    taskCheckTimer_->invalidate();
    taskCheckTimer_ = nullptr;
  }
  hideWaitingHUD();
  auto& tasks = accountNewbieTasks();
  const std::string userId = UserManager::shareUserManager().getSavingUserId();
  // Both must hold for the task screen to be pushed over the hub; with either one missing the hub
  // just closes. The login is recorded before the posts and the push.
  if (tasks.isMeetTaskConditions() && ThirdLoginRecord::isFirstLogin(userId)) {
    ThirdLoginRecord::add(userId);
    if (tasks.isNotReceive()) tasks.setIsHasNotReceive(true);
    center().post(showReceiveButtonNotification);
    center().post(TaskReveiceNotification);
    customPushViewController(tasks.makeNewTaskViewController());
    return;
  }
  popHub();
}
