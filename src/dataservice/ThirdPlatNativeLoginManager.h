#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/ThirdPlatLoginItem.h"
#include "platform/QQSignInKit.h"
#include "platform/WeiboSignInKit.h"

inline constexpr int64_t kThirdPlatWeibo = 2229;
inline constexpr int64_t kThirdPlatQQ = 2230;

inline constexpr char kThirdPlatNativeLoginManagerLoginSuccessNotification[] =
    "kThirdPlatNativeLoginManagerLoginSuccessNotification";
inline constexpr char kThirdPlatNativeLoginManagerLoginFailedNotification[] =
    "kThirdPlatNativeLoginManagerLoginFailedNotification";
inline constexpr char kThirdPlatNativeLoginManagerLoginCancelNotification[] =
    "kThirdPlatNativeLoginManagerLoginCancelNotification";
// std::string
inline constexpr char kThirdPlatNativeLoginManagerParamItemOpenIdKey[] =
    "kThirdPlatNativeLoginManagerParamItemOpenIdKey";
// std::string
inline constexpr char kThirdPlatNativeLoginManagerParamItemAccessTokenKey[] =
    "kThirdPlatNativeLoginManagerParamItemAccessTokenKey";
// int64_t
inline constexpr char kThirdPlatNativeLoginManagerParamItemPartyTypeKey[] =
    "kThirdPlatNativeLoginManagerParamItemPartyTypeKey";
// double, seconds since 1970
inline constexpr char kThirdPlatNativeLoginManagerParamItemExpireDateKey[] =
    "kThirdPlatNativeLoginManagerParamItemExpireDateKey";

// Signs a user in with QQ or Weibo through the platforms' kits and reports the outcome as
// one of three notifications (main thread, later turn). Keeps no credential beyond the
// kits' session objects. Main thread only.
class ThirdPlatNativeLoginManager : public platform::QQSignInDelegate,
                                    public platform::WeiboSignInDelegate,
                                    public std::enable_shared_from_this<ThirdPlatNativeLoginManager> {
 public:
  static ThirdPlatNativeLoginManager& defaultManager();
  // A manager of its own over the given kits (tests).
  static std::shared_ptr<ThirdPlatNativeLoginManager> make(std::shared_ptr<platform::QQSignInKit> qq,
                                                           std::shared_ptr<platform::WeiboSignInKit> weibo);

  void setThirdPlatLoginItem(const ThirdPlatLoginItem& item, int64_t thirdPlat);
  std::optional<ThirdPlatLoginItem> getThirdPlatLoginItem(int64_t thirdPlat) const;
  // Starts the sign-in when an item with an app id is registered for the code. Always
  // false: the outcome comes only by notification.
  bool loginWithThirdPlat(int64_t thirdPlat);
  bool handleOpenURL(const std::string& url);
  void cancelLogin() { loginInProcess_ = false; }

  bool loginInProcess() const { return loginInProcess_; }
  int64_t currentUsePlat() const { return currentUsePlat_; }

  // The product web site's address registered with Weibo (a setting).
  static std::string weiboRedirectURI();
  static void setWeiboRedirectURI(const std::string& uri);

  void tencentDidLogin() override;
  void tencentDidNotLogin(bool cancelled) override;
  void didReceiveWeiboResponse(const platform::WBBaseResponse& response) override;

  ThirdPlatNativeLoginManager(std::shared_ptr<platform::QQSignInKit> qq,
                              std::shared_ptr<platform::WeiboSignInKit> weibo);

 private:
  void startQQLogin(const std::string& appId);
  void startWeiboLogin(const std::string& appKey);
  void postSuccess(const std::string& openId, const std::string& token, int64_t plat, double expiry);
  void postFailed(int64_t plat);

  std::shared_ptr<platform::QQSignInKit> qq_;
  std::shared_ptr<platform::WeiboSignInKit> weibo_;
  std::map<int64_t, ThirdPlatLoginItem> appIdDict_;
  int64_t currentUsePlat_ = 0;
  std::optional<platform::WBAuthorizeRequest> weiboRequest_;
  bool loginInProcess_ = false;
};
