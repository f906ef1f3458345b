#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/RechargeItem.h"
#include "dataservice/ResponseItem.h"
#include "platform/Clock.h"
#include "platform/ObserverToken.h"

// The one price list of the recharge screens ("pay/paygradslist.do"), held in memory for the
// run and refreshed when older than two hours. Screens read it through paymentAmoutData();
// only one screen's callback is held (the later reader's). Main thread only.
class PaymentAmountManager : public std::enable_shared_from_this<PaymentAmountManager> {
 public:
  using PriceList = std::shared_ptr<const RechargeItem>;
  using Callback = std::function<void(const PriceList& list, const std::optional<std::string>& error)>;

  // A list younger than this is not asked again by a refresh.
  static constexpr float kRefreshAfterSeconds = 7200;

  static std::shared_ptr<PaymentAmountManager> sharedInstance();
  // A manager of its own (tests); it observes the return to the foreground.
  static std::shared_ptr<PaymentAmountManager> make();
  ~PaymentAmountManager();

  // Requests the list unless one is held that is at most kRefreshAfterSeconds old.
  void updatePaymentAmountData();
  // Hands the held list to `callback` at once, or requests it and calls back with the answer.
  void paymentAmoutData(Callback callback);

  PriceList currentItem() const { return currentItem_; }
  // The product type of a store product by the held list: "1" coins, "2" red-diamond
  // membership; none when no list is held or the product is not in it.
  std::optional<std::string> productTypeOf(const std::string& productId) const;
  // Runs `fn` once after the next answer of the list (success or failure): the purchase
  // manager waits this way for the type of a product it has to store.
  void afterNextAnswer(std::function<void()> fn);

  bool isRequest() const { return isRequest_; }

  PaymentAmountManager() = default;  // through make()

  // Drops the callback, stops observing and cancels the manager's requests.
  void close();

 private:
  void reuqestPriceListData();
  void requestPriceListSucceess(const ResponsePtr& response);
  void requestPriceListFail(const ResponsePtr& response);
  void runAfterAnswer();

  PriceList currentItem_;
  std::optional<platform::TimePoint> lastDate_;
  Callback paymentAmountBlock_;
  bool isRequest_ = false;
  bool needToCallBack_ = false;
  std::vector<std::function<void()>> afterAnswer_;
  platform::ObserverToken foreground_;
};
