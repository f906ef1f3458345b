/*
 * Fetches the price list and shares one answer among those waiting for it. Refreshes, screens and
 * type lookups all end in reuqestPriceListData(), which lets one request run at a time, so a
 * caller that comes during a request is served by that request's answer. Both answer handlers free
 * the request flag, serve the waiting screen callback and then run the functions queued by
 * afterNextAnswer(). A failure leaves the held list and its date as they were.
 */
#include "recharge/PaymentAmountManager.h"

#include <algorithm>
#include <chrono>

#include "dataservice/DataCenter.h"
#include "dataservice/RechargeRequests.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"

std::shared_ptr<PaymentAmountManager> PaymentAmountManager::sharedInstance() {
  static const std::shared_ptr<PaymentAmountManager> instance = make();
  return instance;
}

std::shared_ptr<PaymentAmountManager> PaymentAmountManager::make() {
  auto manager = std::make_shared<PaymentAmountManager>();
  // Capturing a shared pointer instead would keep the manager alive for as long as it observes.
  std::weak_ptr<PaymentAmountManager> weak = manager;
  manager->foreground_ = platform::NotificationCenter::defaultCenter().observe(
      platform::UIApplicationWillEnterForegroundNotification, nullptr, [weak](const platform::Notification&) {
        if (const auto self = weak.lock()) self->updatePaymentAmountData();
      });
  return manager;
}

PaymentAmountManager::~PaymentAmountManager() = default;

void PaymentAmountManager::close() {
  paymentAmountBlock_ = nullptr;
  foreground_.reset();
  // shared_from_this() needs a living owner, so this step cannot move to the destructor.
  DataCenter::sharedDataCenter().cancelDataRequest(shared_from_this());
  isRequest_ = false;
}

void PaymentAmountManager::updatePaymentAmountData() {
  if (currentItem_ && lastDate_) {
    const float age = std::chrono::duration<float>(platform::RunLoop::main().now() - *lastDate_).count();
    // At exactly 7200 seconds the list still counts as fresh; at 7201 it is requested again.
    if (age <= kRefreshAfterSeconds) return;
  }
  reuqestPriceListData();
}

void PaymentAmountManager::paymentAmoutData(Callback callback) {
  if (!callback) return;
  paymentAmountBlock_ = std::move(callback);
  needToCallBack_ = true;
  if (currentItem_) {
    needToCallBack_ = false;
    const auto held = paymentAmountBlock_;  // a copy: the callback may read the list again
    held(currentItem_, std::nullopt);
    return;
  }
  reuqestPriceListData();
}

std::optional<std::string> PaymentAmountManager::productTypeOf(const std::string& productId) const {
  if (!currentItem_ || productId.empty()) return std::nullopt;
  const auto& coins = currentItem_->rechargeIAPItems;
  // Coins are searched first, so an id found in both lists gets "1".
  if (std::any_of(coins.begin(), coins.end(), [&](const RechargeIAPItem& i) { return i.iapId == productId; })) {
    return "1";
  }
  const auto& diamonds = currentItem_->rechargeRedDiamondsItems;
  if (std::any_of(diamonds.begin(), diamonds.end(),
                  [&](const RechargeRedDiamondsItem& i) { return i.iapId == productId; })) {
    return "2";
  }
  return std::nullopt;
}

void PaymentAmountManager::afterNextAnswer(std::function<void()> fn) {
  // Queued before asking: if a request is already under way, its answer runs `fn` too.
  afterAnswer_.push_back(std::move(fn));
  reuqestPriceListData();
}

void PaymentAmountManager::reuqestPriceListData() {
  if (isRequest_) return;
  isRequest_ = true;
  const auto self = shared_from_this();
  RechargeRequests::sendPriceListRequestWithtarget(
      self, platform::bindWeak(self, &PaymentAmountManager::requestPriceListSucceess),
      platform::bindWeak(self, &PaymentAmountManager::requestPriceListFail));
}

void PaymentAmountManager::requestPriceListSucceess(const ResponsePtr& response) {
  isRequest_ = false;
  if (response->returnDataArray && !response->returnDataArray->empty()) {
    // The pointer form of any_cast gives null for another type instead of throwing, and the list
    // held so far stays.
    if (const auto* list = std::any_cast<RechargeItem>(&response->returnDataArray->front())) {
      currentItem_ = std::make_shared<const RechargeItem>(*list);
    }
  }
  lastDate_ = platform::RunLoop::main().now();
  if (needToCallBack_ && paymentAmountBlock_) {
    needToCallBack_ = false;
    const auto held = paymentAmountBlock_;
    held(currentItem_, std::nullopt);
  }
  needToCallBack_ = false;
  runAfterAnswer();
}

void PaymentAmountManager::requestPriceListFail(const ResponsePtr& response) {
  isRequest_ = false;
  if (needToCallBack_ && paymentAmountBlock_) {
    needToCallBack_ = false;
    const auto held = paymentAmountBlock_;
    held(currentItem_, response->errorInfo);
  }
  needToCallBack_ = false;
  runAfterAnswer();
}

void PaymentAmountManager::runAfterAnswer() {
  // Moved out first, so a function that calls afterNextAnswer() joins a new batch and does not
  // change the vector being walked.
  auto waiting = std::move(afterAnswer_);
  afterAnswer_.clear();
  for (auto& fn : waiting) fn();
}
