#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/IndexRoomItem.h"
#include "dataservice/RequestItem.h"
#include "platform/Clock.h"
#include "platform/ObserverToken.h"

namespace platform::ui {
class DrawerController;
class ImageView;
class Window;
}  // namespace platform::ui
class CategoryViewController;
class MainViewController;
class QVNavigationController;
class StartUpServices;
class UpdateTip;
class RemoteNotifications;
class ShellApplicationDelegate;
class WaitingAnimationView;

// The application delegate: builds the window and its root (the root navigation stack, whose
// root is the side drawer with the main screen in the centre and the category drawer on the
// left), starts the long-lived services in a fixed order, covers the screen with a splash until
// the init answer, restores the login from that answer, asks for the first home page, and
// refreshes the configuration after a long stay in the background.
//
// InitRequestSuccessNotification is posted exactly once per process (isLoadOnce), on the first
// init answer, success or failure. Main thread only; made with make().
class AppDelegate : public std::enable_shared_from_this<AppDelegate> {
 public:
  // A stay in the background this long or longer refreshes the configuration on return.
  static constexpr int kRefreshAfterSeconds = 7200;
  static constexpr double kSplashFadeSeconds = 0.75;
  static constexpr double kSplashFadeScale = 1.5;
  static constexpr double kDrawerWidth = 265;
  static constexpr double kParallaxFactor = 2.0;
  // The fixed path of the home list; its host is a setting.
  static constexpr char kHomeListPath[] = "/index/getindex.do?type=1";

  struct Settings {
    std::string homeListHost;  // host[:port] of the home list
  };
  // What the system hands the launch: the remote notification whose opening started the
  // application (its JSON text), when one did.
  struct LaunchOptions {
    std::optional<std::string> remoteNotification;
  };

  static std::shared_ptr<AppDelegate> make(Settings settings, std::shared_ptr<StartUpServices> services);
  // The delegate of the running application (the one made last that still lives).
  static std::shared_ptr<AppDelegate> shared();
  ~AppDelegate();

  // The launch sequence; answers true.
  bool didFinishLaunchingWithOptions(const LaunchOptions& options = {});
  void applicationDidEnterBackground();
  void applicationWillEnterForeground();

  const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
  const std::shared_ptr<QVNavigationController>& qvNavigationController() const { return navigation_; }
  const std::shared_ptr<platform::ui::DrawerController>& drawerController() const { return drawer_; }
  const std::shared_ptr<MainViewController>& mainViewController() const { return main_; }
  const std::shared_ptr<CategoryViewController>& categoryViewController() const { return category_; }
  const std::optional<IndexRoomItem>& firstRoomItem() const { return firstRoomItem_; }
  bool isSuccessInit() const { return isSuccess_init_; }
  bool isInitialized() const { return isInitialized_; }
  bool isLoadOnce() const { return isLoadOnce_; }
  // The remote notifications' handler (made at launch).
  const std::shared_ptr<RemoteNotifications>& remoteNotifications() const { return remoteNotifications_; }
  // Whether the splash covers the screen.
  bool showsSplash() const { return splashImageView_ != nullptr; }
  // The home list's absolute URL: "http://" + host + kHomeListPath.
  std::string homeListUrl() const;

 private:
  AppDelegate(Settings settings, std::shared_ptr<StartUpServices> services);

  void loadRootVC();
  void initBaseData();
  void loadInitializationInterface();
  void sendInitRequestSuccess(const ResponsePtr& response);
  void sendInitRequestFail(const ResponsePtr& response);
  void requestLoginSuccess(const ResponsePtr& response);
  void requestLoginFail(const ResponsePtr& response);
  void loadWaitingView();
  void removeWaitingViewWithAnimation();
  void removeWaitingView();
  void loadRootViewWithBaseData();
  void startAnalyticsFor(const std::string& grayscale);
  void postInitRequestSuccessOnce();
  void loadIndexTabsData();

  Settings settings_;
  std::shared_ptr<StartUpServices> services_;
  std::shared_ptr<platform::ui::Window> window_;
  std::shared_ptr<QVNavigationController> navigation_;
  std::shared_ptr<platform::ui::DrawerController> drawer_;
  std::shared_ptr<MainViewController> main_;
  std::shared_ptr<CategoryViewController> category_;
  std::optional<IndexRoomItem> firstRoomItem_;
  bool isSuccess_init_ = false;
  bool isInitialized_ = false;
  bool isLoadOnce_ = false;
  std::optional<platform::TimePoint> lastPlayDate_;
  std::shared_ptr<platform::ui::ImageView> splashImageView_;
  std::shared_ptr<WaitingAnimationView> waitingView_;
  std::vector<platform::ObserverToken> observers_;
  std::shared_ptr<UpdateTip> updateTip_;
  std::shared_ptr<RemoteNotifications> remoteNotifications_;
  std::shared_ptr<ShellApplicationDelegate> applicationDelegate_;
};
