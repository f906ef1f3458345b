#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Application.h"

class RemoteNotifications;

// The application delegate's answers to the system: URLs other applications open (the wallet's
// return on its own scheme, the QQ and Weibo sign-in returns, the client's own scheme) and the
// remote notifications (registration, device token, delivered notifications). Main thread only.
class ShellApplicationDelegate : public platform::ui::ApplicationDelegate {
 public:
  static constexpr char kOwnScheme[] = "kuvkuv";
  static constexpr char kWalletScheme[] = "kuvkuv-alipay";

  explicit ShellApplicationDelegate(std::shared_ptr<RemoteNotifications> notifications)
      : notifications_(std::move(notifications)) {}

  // First match wins: the wallet's scheme (answered yes), the sign-in returns (their kit's
  // answer), the own scheme (yes, no action); any other URL is not handled.
  bool openURL(const std::string& url, const std::string& sourceApplication) override;
  void didRegisterUserNotificationSettings(const platform::ui::UserNotificationSettings& settings) override;
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& deviceToken) override;
  void didReceiveRemoteNotification(const std::string& payloadJson) override;

  // The scheme of a URL in lower case ("" when it has none).
  static std::string schemeOf(const std::string& url);

 private:
  std::shared_ptr<RemoteNotifications> notifications_;
};
