// Start-up's steps answered by the subsystems: the data service, the user session, the usage log,
// the room-query manager, the gift catalogue and package gifts that app/ installs in the room
// kit's stores, and the price list behind PurchaseHooks.
#include "dataservice/DeviceTokenReport.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/LogCenter.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/TokenManager.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserManager.h"
#include "platform/Analytics.h"
#include "platform/ui/Window.h"
#include "roomkit/ChatPageKeeper.h"
#include "roomkit/DailyActivity.h"
#include "roomkit/RoomStores.h"
#include "shell/push/RemoteNotifications.h"
#include "shell/start/AppDelegate.h"
#include "shell/start/PurchaseHooks.h"
#include "shell/start/StartUpServices.h"
#include "shell/terms/UserTermsViewController.h"
#include "shell/version/VersionCheckManager.h"
#include "signalling/CqsSessionManager.h"

namespace {

// Holds no state: each call looks its subsystem up afresh, so something installed after this
// object was made is still found. Steps whose subsystem may be absent test for it and quietly do
// nothing. Some steps go back through AppDelegate::shared(), so they depend on how far the launch
// has come.
class DefaultStartUpServices : public StartUpServices {
 public:
  void sendInitRequest(Target t, ResponseHandler s, ResponseHandler f) override {
    UserCenterRequests::sendInitRequestWithTarget(std::move(t), std::move(s), std::move(f));
  }
  void sendMeckLogin(const std::string& meck, Target t, ResponseHandler s, ResponseHandler f) override {
    UserCenterRequests::sendUserLoginRequestWithCurrentMeck(meck, std::move(t), std::move(s), std::move(f));
  }
  // The target and handlers come first in the underlying call and the URL last; the 1 before it is
  // the page number.
  void requestHomeList(const std::string& url, Target t, ResponseHandler s, ResponseHandler f) override {
    HomeIndexRequests::requestIndexTabRoomListDataWithTarget(std::move(t), std::move(s), std::move(f), false, 1, url);
  }

  bool isLogin() override { return UserManager::shareUserManager().isLogin(); }
  void setIsLogin(bool on) override { UserManager::shareUserManager().setIsLogin(on); }
  std::string meckToken() override { return TokenManager::shareTokenManager().getKuvMeckToken(); }
  bool hasSavedAccount() override { return UserManager::shareUserManager().checkIsExistLocalUserData(); }
  // The user item is filled before the flag says that someone is logged in, and the request header
  // follows once both are in place. AppDelegate posts the login notification after this returns,
  // so its observers find the restored session.
  void restorePreviousLogin() override {
    auto& users = UserManager::shareUserManager();
    users.fillUserItemWithPreviousLoginStatus();
    users.setIsLogin(true);
    NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
  }
  void becomeGuest() override { UserManager::shareUserManager().fillUserItemWithGuestStatus(); }
  // Builds the report from the token manager's data and the given login type, then sends it at
  // once.
  void reportDeviceToken(const std::string& loginType) override {
    sendDeviceTokenReport(TokenManager::shareTokenManager().deviceTokenReport(loginType));
  }
  bool isNetworkReachable() override { return NetConfiguration::sharedNetConfig().checkNetIsEnable(); }
  void addGrayscaleHeader() override { NetConfiguration::sharedNetConfig().addRequestHeaderWithGrayscale(); }
  std::string grayscale() override { return NetConfiguration::sharedNetConfig().getGrayscale(); }
  // Everything but "1" is recorded as "normal", an empty flag included, so the caller has to
  // filter; AppDelegate::startAnalyticsFor passes on just "1" and "0".
  void startAnalytics(const std::string& grayscale) override {
    // The analytics client here is the platform's recorder: the start is one event.
    platform::Analytics::shared().event("analyticsStart", {{"key", grayscale == "1" ? "grayscale" : "normal"}});
  }

  // The store's pointer is tested at the moment of the call, so the gift catalogue must be
  // installed before launch reaches this step or its update is skipped.
  void updateGiftResourceData() override {
    if (const auto& resources = RoomStores::shared().giftResources) resources->updateGiftResourceData();
  }
  void startPackageGifts() override {
    if (const auto& packages = RoomStores::shared().packageGifts) packages->sendPackageGiftInfoRequest();
  }
  // Works only once launch has made the notifications' handler; called earlier, or with no living
  // delegate, it registers nothing.
  void registerForRemoteNotifications() override {
    const auto app = AppDelegate::shared();
    if (app && app->remoteNotifications()) app->remoteNotifications()->registerRemoteNotification();
  }
  void startTrackLog() override { LogCenter::sharedLogCenter().startTrackLog(); }
  void openRoomQuerySessions() override { CqsSessionManager::sharedManager()->openSessionManager(); }
  void copyChatBoardPagesIfNeeded() override {
    if (const auto& pages = ChatPageKeeper::shared()) pages->copyHTMLToLocalIfNeeded();
  }

  // Takes the configuration as it stands at the call. The init success handler is what calls it,
  // before its other services.
  void updateChatBoardPages() override {
    if (const auto& pages = ChatPageKeeper::shared()) {
      pages->updateWithConfiguration(NetConfiguration::sharedNetConfig().configItem());
    }
  }
  // The terms page needs a root controller to appear on, so without a window the step is passed
  // over.
  void showTermsIfNeverAgreed() override {
    const auto app = AppDelegate::shared();
    if (app && app->window()) UserTermsViewController::loadDisclaimer(app->window()->rootViewController());
  }
  // The same manager was given to UpdateTip at launch, which is how the tip learns of checks
  // started here.
  void requestCheckAppVersion() override { VersionCheckManager::shareVersionCheckManager()->requestCheckAppVersion(); }
  // While this is false, each return to the foreground with a successful init asks for the check
  // again.
  bool versionCheckSucceeded() override { return VersionCheckManager::shareVersionCheckManager()->isSuccess(); }
  void requestDailyActivity() override {
    if (const auto& daily = DailyActivity::shared()) daily->requestDailyActivityData();
  }
  // An unset std::function throws when called, hence the test before the call.
  void updatePaymentAmounts() override {
    if (const auto& update = PurchaseHooks::shared().updatePaymentAmountData) update();
  }
};

}  // namespace

// Returning the interface keeps the class itself private to this source.
std::shared_ptr<StartUpServices> makeDefaultStartUpServices() { return std::make_shared<DefaultStartUpServices>(); }
