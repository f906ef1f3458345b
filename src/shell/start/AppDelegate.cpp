/*
 * Runs the start-up cycle. Launch builds the window and screens, then initBaseData puts up the
 * splash and sends the init request; the success or failure handler settles who is logged in and
 * fades the splash out. Coming back to the foreground can enter initBaseData again, so the same
 * handlers serve the launch and every later refresh. isInitialized_ says that the current round
 * has been answered, isSuccess_init_ that the answer was a success, and lastPlayDate_ when the
 * application last went to the background. The callbacks reach the delegate through weak
 * references.
 */
#include "shell/start/AppDelegate.h"

#include <nlohmann/json.hpp>

#include "dataservice/ResponseItem.h"
#include "dataservice/UserManager.h"
#include "foundation/KuvSkinManager.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "screens/QVNavigationController.h"
#include "screens/ScreenHooks.h"
#include "screens/WaitingAnimationView.h"
#include "shell/ShellNotifications.h"
#include "shell/drawer/CategoryViewController.h"
#include "shell/main/MainViewController.h"
#include "shell/push/RemoteNotifications.h"
#include "shell/push/ShellApplicationDelegate.h"
#include "shell/start/StartUpServices.h"
#include "shell/version/UpdateTip.h"
#include "shell/version/VersionCheckManager.h"

namespace ui = platform::ui;

namespace {

// Weak, so this registration doesn't keep the delegate alive: once its owners drop it, shared()
// answers null.
std::weak_ptr<AppDelegate>& sharedDelegate() {
  static std::weak_ptr<AppDelegate> delegate;
  return delegate;
}

// The splash picture: the tall one on screens taller than 480 points.
constexpr double kShortSplashScreenHeight = 480;

}  // namespace

// The observers are added here and not in the constructor because their weak reference can only be
// taken once a shared_ptr owns the object. The private constructor is also why plain new is used
// instead of make_shared.
std::shared_ptr<AppDelegate> AppDelegate::make(Settings settings, std::shared_ptr<StartUpServices> services) {
  std::shared_ptr<AppDelegate> delegate(new AppDelegate(std::move(settings), std::move(services)));
  sharedDelegate() = delegate;
  auto& center = platform::NotificationCenter::defaultCenter();
  const std::weak_ptr<AppDelegate> weak = delegate;
  delegate->observers_.push_back(center.observe(
      platform::UIApplicationDidEnterBackgroundNotification, nullptr,
      platform::bindWeak(
          weak, [](AppDelegate& self, const platform::Notification&) { self.applicationDidEnterBackground(); })));
  delegate->observers_.push_back(center.observe(
      platform::UIApplicationWillEnterForegroundNotification, nullptr,
      platform::bindWeak(
          weak, [](AppDelegate& self, const platform::Notification&) { self.applicationWillEnterForeground(); })));
  return delegate;
}

std::shared_ptr<AppDelegate> AppDelegate::shared() { return sharedDelegate().lock(); }

AppDelegate::AppDelegate(Settings settings, std::shared_ptr<StartUpServices> services)
    : settings_(std::move(settings)), services_(std::move(services)) {}

// Pending performs are cancelled by this object's address, so it has to happen before that address
// stops being valid.
AppDelegate::~AppDelegate() {
  platform::RunLoop::main().cancelPerforms(this);
  if (waitingView_) waitingView_->stopAnimating();
}

std::string AppDelegate::homeListUrl() const { return "http://" + settings_.homeListHost + kHomeListPath; }

// The order matters. The window must exist before loadRootVC gives it a root, and the root before
// initBaseData, since the splash is added to the root's view. remoteNotifications_ must be made
// before registerForRemoteNotifications, whose default implementation fetches it back through
// AppDelegate::shared() and does nothing when it finds null.
bool AppDelegate::didFinishLaunchingWithOptions(const LaunchOptions& options) {
  auto& application = ui::Application::shared();
  application.setApplicationIconBadgeNumber(0);
  application.setStatusBarHidden(false);
  window_ = std::make_shared<ui::Window>(ui::Screen::main().bounds());
  window_->setBackgroundColor(ui::Color{55 / 255.0, 56 / 255.0, 60 / 255.0, 1});
  // Arms the one-time notification; it must be set before initBaseData sends the request whose
  // answer uses it up.
  isLoadOnce_ = true;
  loadRootVC();
  // The update tip follows the version checks for the whole run.
  updateTip_ = UpdateTip::make(VersionCheckManager::shareVersionCheckManager());
  // Pushes and URLs from other applications come through the application's delegate.
  const std::weak_ptr<AppDelegate> weak = weak_from_this();
  // The handler is owned by this delegate, so a strong capture would make a cycle. The predicate
  // answers false until an init answer has come, and again during each later refresh.
  remoteNotifications_ = RemoteNotifications::make([weak] {
    const auto self = weak.lock();
    return self && self->isInitialized();
  });
  applicationDelegate_ = std::make_shared<ShellApplicationDelegate>(remoteNotifications_);
  application.setDelegate(applicationDelegate_);
  // Comes before makeKeyAndVisible, so the splash is already in place when the window is first
  // shown.
  initBaseData();
  services_->updateGiftResourceData();
  services_->startPackageGifts();
  services_->registerForRemoteNotifications();
  services_->startTrackLog();
  services_->openRoomQuerySessions();
  services_->copyChatBoardPagesIfNeeded();
  window_->makeKeyAndVisible();
  // The user opened a notification to start the application: it is acted on as opened.
  if (options.remoteNotification) {
    // With exceptions switched off, malformed text becomes a discarded JSON value handed to the
    // handler instead of an exception that would end the launch.
    remoteNotifications_->dealOpenedNotification(
        nlohmann::ordered_json::parse(*options.remoteNotification, nullptr, false));
  }
  loadIndexTabsData();
  return true;
}

// Builds from the inside out: the main and category screens, the drawer holding both, then the
// navigation stack holding the drawer. The category screen gets its delegate before its view is
// loaded, so that an answer to the list request has somewhere to go.
void AppDelegate::loadRootVC() {
  main_ = MainViewController::make();
  category_ = CategoryViewController::make();
  category_->setDelegate(main_);
  // The drawer's list is asked for at launch, not when the drawer first opens: its first answer
  // chooses the category the home index shows.
  category_->view();
  drawer_ = std::make_shared<ui::DrawerController>(main_, category_);
  drawer_->setOpenDrawerGestureModeMask(ui::OpenDrawerGestureModeAll);
  drawer_->setCloseDrawerGestureModeMask(ui::CloseDrawerGestureModeAll);
  drawer_->setMaximumLeftDrawerWidth(kDrawerWidth);
  drawer_->view()->setBackgroundColor(ui::Color{50 / 255.0, 53 / 255.0, 55 / 255.0, 1});
  drawer_->setShowsShadow(true);
  drawer_->setDrawerVisualState(ui::DrawerController::parallaxVisualState(kParallaxFactor));
  navigation_ = QVNavigationController::withRootViewController(drawer_);
  window_->setRootViewController(navigation_);
  ScreenHooks::setRootNavigationController(navigation_);
  ScreenHooks::setSideDrawerController(drawer_);
}

// Starts a round from nothing: until the next answer both flags read false, whatever the round
// before ended with. Clearing lastPlayDate_ also keeps applicationWillEnterForeground from
// starting a second round right after a retry.
void AppDelegate::initBaseData() {
  isSuccess_init_ = false;
  isInitialized_ = false;
  lastPlayDate_.reset();
  loadWaitingView();
  loadInitializationInterface();
}

void AppDelegate::loadInitializationInterface() {
  const std::weak_ptr<AppDelegate> weak = weak_from_this();
  services_->sendInitRequest(weak, platform::bindWeak(weak, &AppDelegate::sendInitRequestSuccess),
                             platform::bindWeak(weak, &AppDelegate::sendInitRequestFail));
}

// The flag drops before the post, so an observer that leads back here can't cause a second one.
// Only the launch sets it, so later refreshes stay silent.
void AppDelegate::postInitRequestSuccessOnce() {
  if (!isLoadOnce_) return;
  isLoadOnce_ = false;
  platform::NotificationCenter::defaultCenter().post(InitRequestSuccessNotification);
}

// Three cases follow the shared steps: already logged in, which is announced at once; a saved meck
// token, which is exchanged for a login; or neither, which only reports the device token. The
// grayscale header is added before the silent login and the daily activity request go out.
void AppDelegate::sendInitRequestSuccess(const ResponsePtr& /*response*/) {
  isSuccess_init_ = true;
  isInitialized_ = true;
  services_->updateChatBoardPages();
  loadRootViewWithBaseData();
  services_->addGrayscaleHeader();
  if (services_->isLogin()) {
    platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);
  } else if (const auto meck = services_->meckToken(); !meck.empty()) {
    // The splash stays until the silent login answers; this answer starts nothing more.
    const std::weak_ptr<AppDelegate> weak = weak_from_this();
    services_->sendMeckLogin(meck, weak, platform::bindWeak(weak, &AppDelegate::requestLoginSuccess),
                             platform::bindWeak(weak, &AppDelegate::requestLoginFail));
    // Goes out before the silent login is answered, so its observers can't take a logged-in user
    // for granted.
    postInitRequestSuccessOnce();
    return;
  } else {
    services_->reportDeviceToken("0");
  }
  postInitRequestSuccessOnce();
  startAnalyticsFor(services_->grayscale());
  removeWaitingViewWithAnimation();
  services_->requestDailyActivity();
  services_->updatePaymentAmounts();
}

// The login flag is set before the post, so observers that ask for it already see true.
void AppDelegate::requestLoginSuccess(const ResponsePtr& /*response*/) {
  services_->setIsLogin(true);
  platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);
  removeWaitingViewWithAnimation();
}

// Ends the silent login as a start without a token would: logged out and the device token reported
// with "0". The splash goes here too, or it would cover the screen for good.
void AppDelegate::requestLoginFail(const ResponsePtr& /*response*/) {
  services_->setIsLogin(false);
  services_->reportDeviceToken("0");
  removeWaitingViewWithAnimation();
}

// A failed answer still counts as initialized, so the application becomes usable with the saved
// account or as a guest. isSuccess_init_ stays false, which makes the next return to the
// foreground ask again if the network is reachable.
void AppDelegate::sendInitRequestFail(const ResponsePtr& /*response*/) {
  isSuccess_init_ = false;
  isInitialized_ = true;
  if (services_->hasSavedAccount()) {
    services_->restorePreviousLogin();
    platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);
  } else {
    services_->becomeGuest();
  }
  postInitRequestSuccessOnce();
  removeWaitingViewWithAnimation();
  loadRootViewWithBaseData();
  services_->reportDeviceToken("0");
  if (const auto flag = services_->grayscale(); !flag.empty()) startAnalyticsFor(flag);
  services_->updatePaymentAmounts();
}

// Lets through just the two known flags; an empty or different value starts no analytics.
void AppDelegate::startAnalyticsFor(const std::string& grayscale) {
  if (grayscale == "1" || grayscale == "0") services_->startAnalytics(grayscale);
}

void AppDelegate::loadRootViewWithBaseData() {
  services_->showTermsIfNeverAgreed();
  services_->requestCheckAppVersion();
}

// Makes only what is missing, so a new round begun while the splash is up keeps the views already
// there. Without a root controller nothing is shown, yet initBaseData still sends its request.
void AppDelegate::loadWaitingView() {
  const auto root = window_ ? window_->rootViewController() : nullptr;
  if (!root) return;
  const auto bounds = ui::Screen::main().bounds();
  if (!splashImageView_) {
    splashImageView_ = std::make_shared<ui::ImageView>(bounds);
    // A height of exactly 480 takes the short picture, 568 the tall one.
    splashImageView_->setImage(KuvSkinManager::sharedManager().imageNamed(
        bounds.height() > kShortSplashScreenHeight ? "Default-568h.png" : "Default.png"));
    splashImageView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    root->view()->addSubview(splashImageView_);
    root->view()->bringSubviewToFront(splashImageView_.get());
  }
  if (!waitingView_) {
    // Added after the splash so that it lies on top; on a 320 by 568 window its centre is (160,
    // 284).
    waitingView_ = WaitingAnimationView::withCenter({window_->bounds().width() / 2, window_->bounds().height() / 2});
    waitingView_->setRemoveWhenStop(true);
    root->view()->addSubview(waitingView_);
    root->view()->bringSubviewToFront(waitingView_.get());
    waitingView_->startAnimating();
  }
}

// The splash is raised above its siblings and then fades while growing. splashImageView_ stays set
// until the fade completes, so showsSplash() remains true for those 0.75 seconds. With no splash
// up, the call only stops the waiting animation.
void AppDelegate::removeWaitingViewWithAnimation() {
  if (waitingView_) waitingView_->stopAnimating();
  if (!splashImageView_) return;
  if (auto parent = splashImageView_->superview()) parent->bringSubviewToFront(splashImageView_.get());
  const auto splash = splashImageView_;
  ui::AnimationParams params;
  params.name = "splashFade";
  params.duration = kSplashFadeSeconds;
  const std::weak_ptr<AppDelegate> weak = weak_from_this();
  // The fade belongs to the splash and holds its completion: held strongly, the splash would keep
  // itself alive through it whenever the fade never ends.
  const std::weak_ptr<ui::ImageView> fading = splash;
  params.completion = [weak, fading](bool) {
    auto self = weak.lock();
    // Only the splash this fade was for: a new one may have come up meanwhile.
    if (self && self->splashImageView_ && self->splashImageView_ == fading.lock()) self->removeWaitingView();
  };
  ui::animate(params, [splash] {
    splash->setAlpha(0);
    splash->setTransform(ui::AffineTransform::scale(kSplashFadeScale, kSplashFadeScale));
  });
}

// Taking the views out of their parent comes first, since dropping the pointers alone would leave
// them in the view tree. The empty pointers then let loadWaitingView build new ones.
void AppDelegate::removeWaitingView() {
  if (waitingView_) waitingView_->removeFromSuperview();
  if (splashImageView_) splashImageView_->removeFromSuperview();
  waitingView_.reset();
  splashImageView_.reset();
}

// Keeps the first room of the answer. A failure, an empty list or a first item of another type
// leaves firstRoomItem_ as it was.
void AppDelegate::loadIndexTabsData() {
  const std::weak_ptr<AppDelegate> weak = weak_from_this();
  services_->requestHomeList(
      homeListUrl(), weak,
      platform::bindWeak(weak,
                         [](AppDelegate& self, const ResponsePtr& response) {
                           if (!response->returnDataArray || response->returnDataArray->empty()) return;
                           // The pointer form of any_cast gives null on a type mismatch, where the
                           // value form would throw.
                           if (const auto* room = std::any_cast<IndexRoomItem>(&response->returnDataArray->front())) {
                             self.firstRoomItem_ = *room;
                           }
                         }),
      [](const ResponsePtr&) {});
}

void AppDelegate::applicationDidEnterBackground() {
  lastPlayDate_ = platform::RunLoop::main().now();
  if (window_) ui::endEditing(*window_, true);
}

// After a success, returning asks for the daily activity and, after a long stay, starts a new
// round. After a failure, or with no answer yet, it starts a round at once, or does nothing
// without a network.
void AppDelegate::applicationWillEnterForeground() {
  if (isSuccess_init_) {
    services_->requestDailyActivity();
  } else {
    if (!services_->isNetworkReachable()) return;
    initBaseData();
  }
  if (lastPlayDate_) {
    const auto away =
        std::chrono::duration_cast<std::chrono::seconds>(platform::RunLoop::main().now() - *lastPlayDate_);
    // The cast drops fractions: 7199.9 seconds counts as 7199 and refreshes nothing, 7200 does.
    if (away.count() >= kRefreshAfterSeconds) {
      initBaseData();
      platform::NotificationCenter::defaultCenter().post(UpdateCategoryListNotification);
      // initBaseData has just cleared the date, so it is set again, counting from this refresh.
      lastPlayDate_ = platform::RunLoop::main().now();
    }
  }
  // A round started above has cleared isSuccess_init_, so while it is unanswered the check is left
  // to loadRootViewWithBaseData, which both answers call.
  if (!services_->versionCheckSucceeded() && isSuccess_init_) services_->requestCheckAppVersion();
}
