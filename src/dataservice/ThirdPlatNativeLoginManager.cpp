/*
 * Runs the QQ and Weibo sign-ins and turns each kit's callbacks into success, failure or cancel
 * notifications. The caller first registers an item per platform code, then loginWithThirdPlat
 * starts the matching kit. The app's incoming URL goes through handleOpenURL to the kit it belongs
 * to, and the kit answers through the delegate methods. Those lower loginInProcess_ and post the
 * outcome.
 */
#include "dataservice/ThirdPlatNativeLoginManager.h"

#include "platform/Mutex.h"
#include "platform/NotificationCenter.h"

namespace {
// Guards the redirect address, which is shared by the whole process; the managers' own members
// have no lock.
platform::Mutex g_redirectMutex;
std::string g_weiboRedirectURI GUARDED_BY(g_redirectMutex) = "https://www.kuvkuv.com";
}  // namespace

ThirdPlatNativeLoginManager& ThirdPlatNativeLoginManager::defaultManager() {
  static const std::shared_ptr<ThirdPlatNativeLoginManager> instance =
      make(platform::QQSignInKit::shared(), platform::WeiboSignInKit::shared());
  return *instance;
}

// Managers must be owned by a shared_ptr: the kits receive weak_from_this(), which would be empty
// for an object built on the stack.
std::shared_ptr<ThirdPlatNativeLoginManager> ThirdPlatNativeLoginManager::make(
    std::shared_ptr<platform::QQSignInKit> qq, std::shared_ptr<platform::WeiboSignInKit> weibo) {
  return std::make_shared<ThirdPlatNativeLoginManager>(std::move(qq), std::move(weibo));
}

ThirdPlatNativeLoginManager::ThirdPlatNativeLoginManager(std::shared_ptr<platform::QQSignInKit> qq,
                                                         std::shared_ptr<platform::WeiboSignInKit> weibo)
    : qq_(std::move(qq)), weibo_(std::move(weibo)) {}

std::string ThirdPlatNativeLoginManager::weiboRedirectURI() {
  platform::MutexLock lock(g_redirectMutex);
  return g_weiboRedirectURI;
}

// Call this before a manager's first Weibo sign-in. The request built then keeps the address it
// read, and later sign-ins reuse it.
void ThirdPlatNativeLoginManager::setWeiboRedirectURI(const std::string& uri) {
  platform::MutexLock lock(g_redirectMutex);
  g_weiboRedirectURI = uri;
}

// Filed under `thirdPlat`, not under the item's own loginItemType; a second item for the same code
// replaces the first.
void ThirdPlatNativeLoginManager::setThirdPlatLoginItem(const ThirdPlatLoginItem& item, int64_t thirdPlat) {
  appIdDict_[thirdPlat] = item;
}

std::optional<ThirdPlatLoginItem> ThirdPlatNativeLoginManager::getThirdPlatLoginItem(int64_t thirdPlat) const {
  auto it = appIdDict_.find(thirdPlat);
  if (it == appIdDict_.end()) return std::nullopt;
  return it->second;
}

bool ThirdPlatNativeLoginManager::loginWithThirdPlat(int64_t thirdPlat) {
  // Recorded before the checks, so currentUsePlat() names the platform last asked for even when no
  // sign-in started.
  currentUsePlat_ = thirdPlat;
  const auto item = getThirdPlatLoginItem(thirdPlat);
  if (!item || item->appId.empty()) return false;
  if (thirdPlat == kThirdPlatQQ) {
    startQQLogin(item->appId);
  } else if (thirdPlat == kThirdPlatWeibo) {
    startWeiboLogin(item->appId);
  } else {
    return false;
  }
  // Reached only once a kit has been asked, so a missing item, an empty app id or an unknown code
  // leaves the flag as it was.
  loginInProcess_ = true;
  return false;
}

void ThirdPlatNativeLoginManager::startQQLogin(const std::string& appId) {
  // The session made at the first QQ sign-in is kept for the run.
  if (!qq_->hasSession()) qq_->createSession(appId, weak_from_this());
  qq_->authorize({"get_user_info", "add_t"}, false);
}

void ThirdPlatNativeLoginManager::startWeiboLogin(const std::string& appKey) {
  // Debug mode stays off: the kit's debug output may carry the user's token.
  weibo_->enableDebugMode(false);
  weibo_->registerApp(appKey);
  // Built once per manager and then sent again on later sign-ins.
  if (!weiboRequest_) weiboRequest_ = platform::WBAuthorizeRequest{weiboRedirectURI(), "all", false};
  weibo_->sendRequest(*weiboRequest_);
}

bool ThirdPlatNativeLoginManager::handleOpenURL(const std::string& url) {
  const auto weibo = getThirdPlatLoginItem(kThirdPlatWeibo);
  if (weibo && !weibo->refUrlSchema.empty()) {
    const auto colon = url.find(':');
    const std::string scheme = colon == std::string::npos ? std::string() : url.substr(0, colon);
    if (scheme == weibo->refUrlSchema) return weibo_->handleOpenURL(url, weak_from_this());
  }
  return qq_->handleOpenURL(url);
}

void ThirdPlatNativeLoginManager::tencentDidLogin() {
  loginInProcess_ = false;
  const std::string token = qq_->accessToken();
  // The kit's callback alone does not count as success: without an access token the sign-in is
  // reported as failed.
  if (!token.empty()) {
    postSuccess(qq_->openId(), token, kThirdPlatQQ, qq_->expirationDate());
  } else {
    postFailed(kThirdPlatQQ);
  }
}

void ThirdPlatNativeLoginManager::tencentDidNotLogin(bool cancelled) {
  loginInProcess_ = false;
  if (cancelled) {
    platform::NotificationCenter::defaultCenter().postOnMainThread(kThirdPlatNativeLoginManagerLoginCancelNotification);
  } else {
    postFailed(kThirdPlatQQ);
  }
}

void ThirdPlatNativeLoginManager::didReceiveWeiboResponse(const platform::WBBaseResponse& response) {
  // Lowered before the type check, so a response that is not an authorization also ends the
  // sign-in, without a notification.
  loginInProcess_ = false;
  if (!response.isAuthorizeResponse) return;
  // Status 0 is success and -1 is the user's cancel; every other code is a failure.
  if (response.statusCode == 0) {
    postSuccess(response.userID, response.accessToken, kThirdPlatWeibo, response.expirationDate);
  } else if (response.statusCode == -1) {
    platform::NotificationCenter::defaultCenter().postOnMainThread(kThirdPlatNativeLoginManagerLoginCancelNotification);
  } else {
    postFailed(kThirdPlatWeibo);
  }
}

void ThirdPlatNativeLoginManager::postSuccess(const std::string& openId, const std::string& token, int64_t plat,
                                              double expiry) {
  // Each value must keep the type the header gives for its key, since receivers read it back as
  // that type.
  platform::NotificationCenter::defaultCenter().postOnMainThread(
      kThirdPlatNativeLoginManagerLoginSuccessNotification, nullptr,
      {{kThirdPlatNativeLoginManagerParamItemOpenIdKey, openId},
       {kThirdPlatNativeLoginManagerParamItemAccessTokenKey, token},
       {kThirdPlatNativeLoginManagerParamItemPartyTypeKey, plat},
       {kThirdPlatNativeLoginManagerParamItemExpireDateKey, expiry}});
}

// Carries only the platform code, so receivers get no cause.
void ThirdPlatNativeLoginManager::postFailed(int64_t plat) {
  platform::NotificationCenter::defaultCenter().postOnMainThread(
      kThirdPlatNativeLoginManagerLoginFailedNotification, nullptr,
      {{kThirdPlatNativeLoginManagerParamItemPartyTypeKey, plat}});
}
