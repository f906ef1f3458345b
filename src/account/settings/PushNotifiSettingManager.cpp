/*
 * Joins three places where a push rule can live: the local store, the server and psItem_ in
 * memory. Reading asks the store and, without a usable rule there, starts a fetch. Sending goes to
 * the server, and both kinds of answer pass through ruleOf before they are written. Each write
 * completes in stored(), which updates psItem_ and posts the change notification, so observers
 * hear of a rule only after it is in the store.
 */
#include "account/settings/PushNotifiSettingManager.h"

#include <mutex>

#include "dataservice/DataCenter.h"
#include "dataservice/SystemRequests.h"
#include "dataservice/SystemSettingDataBase.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"

namespace {

// A rule whose isOpen is missing or empty counts as absent, both in the store and in an answer.
bool hasRule(const std::optional<PushSettingItem>& item) { return item && item->isOpen && !item->isOpen->empty(); }

// The rule an answer carries, when it carries one.
std::optional<PushSettingItem> ruleOf(const ResponsePtr& response) {
  const auto& models = response ? response->returnDataArray : nullptr;
  if (!models || models->empty()) return std::nullopt;
  // The pointer form of any_cast yields null on another type instead of throwing, so an unexpected
  // answer ends as no rule. Only the first model is looked at.
  const auto* item = std::any_cast<PushSettingItem>(&models->front());
  if (!item || !hasRule(*item)) return std::nullopt;
  return *item;
}

}  // namespace

std::shared_ptr<PushNotifiSettingManager> PushNotifiSettingManager::sharedManager() {
  static std::once_flag once;
  static std::shared_ptr<PushNotifiSettingManager> manager;
  std::call_once(once, [] { manager = make(SystemSettingDataBase::sharedDataBase()); });
  return manager;
}

std::shared_ptr<PushNotifiSettingManager> PushNotifiSettingManager::make(std::shared_ptr<SystemSettingDataBase> store) {
  return std::make_shared<PushNotifiSettingManager>(std::move(store));
}

PushNotifiSettingManager::~PushNotifiSettingManager() = default;

std::string PushNotifiSettingManager::currentUserId() {
  const auto user = UserManager::shareUserManager().userItem();
  return user ? user->userID : std::string();
}

std::optional<PushSettingItem> PushNotifiSettingManager::getPushSettingrule() {
  auto storedRule = store_ ? store_->selectPushSettingDBItem() : std::nullopt;
  if (hasRule(storedRule)) {
    psItem_ = storedRule;
    return storedRule;
  }
  const auto weak = weak_from_this();
  SystemRequests::sendGetPushRuleRequestWithKuvKuvID(
      currentUserId(), weak, platform::bindWeak(weak, &PushNotifiSettingManager::getRuleSucceeded),
      [](const ResponsePtr&) {});
  return std::nullopt;
}

void PushNotifiSettingManager::getRuleSucceeded(const ResponsePtr& response) {
  const auto rule = ruleOf(response);
  if (!rule || !store_) return;
  // The completion keeps its own copy of the rule, since the local one is gone if the store
  // answers later.
  store_->insertPushSettingWithItem(*rule, currentUserId(), [weak = weak_from_this(), item = *rule](bool written) {
    if (auto self = weak.lock()) self->stored(item, written);
  });
}

void PushNotifiSettingManager::savePushSettingItem(const PushSettingItem& item) {
  if (!store_) return;
  auto completed = [weak = weak_from_this(), item](bool written) {
    if (auto self = weak.lock()) self->stored(item, written);
  };
  // An update changes no row while the store holds no rule: the rule is added instead, so the
  // user's choice is not lost before the server's rule ever arrived.
  if (hasRule(store_->selectPushSettingDBItem())) {
    store_->updatePushSettingDBWithItem(item, currentUserId(), std::move(completed));
  } else {
    store_->insertPushSettingWithItem(item, currentUserId(), std::move(completed));
  }
}

void PushNotifiSettingManager::stored(const PushSettingItem& item, bool written) {
  if (!written) return;
  // Set before posting, so an observer that reads pushSettingItem() sees the new rule.
  psItem_ = item;
  platform::NotificationCenter::defaultCenter().post(PushNotificationSettingChangedNotification);
}

void PushNotifiSettingManager::sendSetPushSettingRequest(const PushSettingItem& item) {
  // A new rule starts with the full number of sends; psItem_ is what the resends read.
  retryCount_ = 0;
  psItem_ = item;
  sendPushSettingRequest();
}

void PushNotifiSettingManager::sendPushSettingRequest() {
  if (!psItem_) return;
  // Counted before sending: after failures at 1 and 2 another send follows, after the failure at 3
  // sendFailed stops.
  ++retryCount_;
  const auto weak = weak_from_this();
  SystemRequests::sendPushSettingRequestWithItem(*psItem_, currentUserId(), weak,
                                                 platform::bindWeak(weak, &PushNotifiSettingManager::sendSucceeded),
                                                 platform::bindWeak(weak, &PushNotifiSettingManager::sendFailed));
}

void PushNotifiSettingManager::sendSucceeded(const ResponsePtr& response) {
  const auto rule = ruleOf(response);
  // An answer without a usable rule writes nothing and triggers no resend.
  if (!rule) return;
  retryCount_ = 0;
  savePushSettingItem(*rule);
}

void PushNotifiSettingManager::sendFailed(const ResponsePtr& /*response*/) {
  if (retryCount_ < kMaxSends) sendPushSettingRequest();
}

void PushNotifiSettingManager::cancelPreviousSettingRequest() {
  // shared_from_this needs the manager to be owned by a shared_ptr, as make() arranges.
  DataCenter::sharedDataCenter().cancelDataRequest(shared_from_this());
}
