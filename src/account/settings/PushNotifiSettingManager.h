#pragma once

#include <memory>
#include <optional>

#include "dataservice/PushSettingItem.h"
#include "dataservice/ResponseItem.h"

class SystemSettingDataBase;

// Posted (no payload) whenever a push rule has been written into the local store.
inline constexpr char PushNotificationSettingChangedNotification[] = "PushNotificationSettingChangedNotification";

// Keeps the current user's push rule: in the local push-settings store and on the server. A rule
// is read from the store, else fetched from the server (and then stored); a rule sent to the
// server is sent again at once after a failure, three sends at most; the server's answer is
// stored. Main thread only (the store's completions and the answers arrive there).
class PushNotifiSettingManager : public std::enable_shared_from_this<PushNotifiSettingManager> {
 public:
  static constexpr int kMaxSends = 3;

  // The manager of the run, over the shared store.
  static std::shared_ptr<PushNotifiSettingManager> sharedManager();
  // A manager over `store` (tests).
  static std::shared_ptr<PushNotifiSettingManager> make(std::shared_ptr<SystemSettingDataBase> store);
  explicit PushNotifiSettingManager(std::shared_ptr<SystemSettingDataBase> store) : store_(std::move(store)) {}
  ~PushNotifiSettingManager();

  // The stored rule (it becomes pushSettingItem()); nothing when none is stored, or its isOpen
  // is empty: the rule is then asked of the server, stored and announced when it comes.
  std::optional<PushSettingItem> getPushSettingrule();
  const std::optional<PushSettingItem>& pushSettingItem() const { return psItem_; }
  // Writes the rule into the store (added when the store holds none); once written it becomes
  // pushSettingItem() and is announced. A failed write changes nothing.
  void savePushSettingItem(const PushSettingItem& item);
  // Sends the rule to the server (it becomes pushSettingItem() at once); resent after each
  // failure, kMaxSends sends at most; the answer's rule is saved.
  void sendSetPushSettingRequest(const PushSettingItem& item);
  // Cancels every request of the manager.
  void cancelPreviousSettingRequest();
  int retryCount() const { return retryCount_; }

 private:
  void sendPushSettingRequest();
  void getRuleSucceeded(const ResponsePtr& response);
  void sendSucceeded(const ResponsePtr& response);
  void sendFailed(const ResponsePtr& response);
  void stored(const PushSettingItem& item, bool written);
  static std::string currentUserId();

  std::shared_ptr<SystemSettingDataBase> store_;
  std::optional<PushSettingItem> psItem_;
  int retryCount_ = 0;
};
