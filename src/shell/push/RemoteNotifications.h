#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "dataservice/ResponseItem.h"

// The application's side of remote notifications: registration, the device token's report, and
// an opened notification turned into a web page, a room entry or the browser, with the visit
// reported. The payload's data lies under "aps" → "kuvkuv" ("actionId", "params", "act_id",
// "pushId", "kuvkuv_id"). A notification that arrives while the application is active does
// nothing. Pages and the browser open only http and https addresses; a room push enters only a
// room id of digits. A room push before the first init answer is tried once more after 2 s.
// Main thread only.
class RemoteNotifications : public std::enable_shared_from_this<RemoteNotifications> {
 public:
  static constexpr double kDeferredEntrySeconds = 2.0;

  // `isInitialized` answers whether the first init answer has arrived.
  static std::shared_ptr<RemoteNotifications> make(std::function<bool()> isInitialized);

  // Asks for badge, sound and alert, then for a device token.
  void registerRemoteNotification();
  void didRegisterUserNotificationSettings();
  // Reports a device token that differs from the saved one (as lower-case hex).
  void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<uint8_t>& token);
  // A notification delivered (the badge goes to 0 first).
  void didReceiveRemoteNotification(const nlohmann::ordered_json& payload);
  void dealRemoteNotification(const nlohmann::ordered_json& payload);
  // A notification the user opened (one that started the application): acted on and reported
  // whatever the application's state.
  void dealOpenedNotification(const nlohmann::ordered_json& payload);

  void enterWebWithUrl(const std::string& url, const std::string& actionId);
  void enterRoomWithRoomId(const std::string& roomId, const std::string& actionId);

 private:
  explicit RemoteNotifications(std::function<bool()> isInitialized) : isInitialized_(std::move(isInitialized)) {}
  // A room push waiting for the first init answer: a record, not a joined text, so a room id or
  // an action id with any character stays whole.
  struct DeferredEntry {
    std::string roomId;
    std::string actionId;
  };
  void enterLiveRoom(const DeferredEntry& entry);

  std::function<bool()> isInitialized_;
};
