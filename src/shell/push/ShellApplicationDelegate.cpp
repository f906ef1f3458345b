/*
 * Sorts incoming URLs by their scheme and hands system notification callbacks on to
 * RemoteNotifications. openURL reduces the URL to a lower-case scheme and compares it whole, so
 * the wallet's scheme is not mistaken for the own scheme it begins with. The payload arrives as
 * text and is parsed here, so RemoteNotifications receives only well-formed JSON. Without a
 * RemoteNotifications object the notification callbacks do nothing.
 */
#include "shell/push/ShellApplicationDelegate.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "dataservice/ThirdPlatNativeLoginManager.h"
#include "platform/Log.h"
#include "shell/push/RemoteNotifications.h"
#include "shell/push/ShellAppHooks.h"

std::string ShellApplicationDelegate::schemeOf(const std::string& url) {
  const auto colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return "";
  std::string scheme = url.substr(0, colon);
  const bool valid = std::isalpha(static_cast<unsigned char>(scheme[0])) &&
                     std::all_of(scheme.begin(), scheme.end(),
                                 [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
  if (!valid) return "";
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme;
}

bool ShellApplicationDelegate::openURL(const std::string& url, const std::string& /*sourceApplication*/) {
  const std::string scheme = schemeOf(url);
  if (scheme.empty()) return false;
  // The wallet's return only on the wallet's own scheme: a "safepay" host under another scheme
  // is nobody's return.
  if (scheme == kWalletScheme) {
    // The hook's answer is not used: the URL counts as handled even when no wallet hook is
    // installed.
    if (const auto& wallet = ShellAppHooks::shared().walletReturn) wallet(url);
    return true;
  }
  auto& signIn = ThirdPlatNativeLoginManager::defaultManager();
  const auto qq = signIn.getThirdPlatLoginItem(kThirdPlatQQ);
  const auto weibo = signIn.getThirdPlatLoginItem(kThirdPlatWeibo);
  // schemeOf answers in lower case, so the expected scheme must be lowered too or an app id with
  // capitals would not match.
  const auto lower = [](std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
  };
  // An empty app id is skipped, since otherwise the bare scheme "tencent" or "wb" would count as a
  // sign-in return. App id "123" expects "tencent123" for QQ.
  if ((qq && !qq->appId.empty() && scheme == lower("tencent" + qq->appId)) ||
      (weibo && !weibo->appId.empty() && scheme == lower("wb" + weibo->appId))) {
    return signIn.handleOpenURL(url);
  }
  // The own scheme starts no action.
  return scheme == kOwnScheme;
}

void ShellApplicationDelegate::didRegisterUserNotificationSettings(const platform::ui::UserNotificationSettings&) {
  if (notifications_) notifications_->didRegisterUserNotificationSettings();
}

void ShellApplicationDelegate::didRegisterForRemoteNotificationsWithDeviceToken(
    const std::vector<uint8_t>& deviceToken) {
  if (notifications_) notifications_->didRegisterForRemoteNotificationsWithDeviceToken(deviceToken);
}

void ShellApplicationDelegate::didReceiveRemoteNotification(const std::string& payloadJson) {
  if (!notifications_) return;
  // The last argument turns exceptions off: bad text gives a discarded value, which is checked
  // next, instead of a throw.
  auto payload = nlohmann::ordered_json::parse(payloadJson, nullptr, false);
  if (payload.is_discarded()) {
    platform::Log::warn("push: a payload that is not JSON, ignored");
    return;
  }
  notifications_->didReceiveRemoteNotification(payload);
}
