#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "peers/HttpServicePeer.h"
#include "platform/Mutex.h"

namespace peers {

class CommunityWorld;
class PaymentWorld;

// The phone-card orders of the loopback community service ("pay/mobcardpay.do", a form POST).
// A card is checked like the operator would: the order's sign, the lengths of its serial and
// password, a card used before. A serial ending in "0305" is taken and credited later (state
// 305), one ending in "0399" is refused by the operator (state 399); any other good card is
// credited at once, 600 coins per yuan, through the payments area's ledger, to the user of
// the request's login token. Passwords are
// neither kept nor printed. Safe from the service's worker threads and the test thread alike.
class PhoneCardWorld {
 public:
  struct CardOrder {
    std::string userId;
    std::string paytype;
    std::string amount;
    std::string cardNumber;
    std::string roomId;
    std::string state;  // what was answered ("0" credited)
  };

  // The area installed on `service`, or none.
  static std::shared_ptr<PhoneCardWorld> of(const HttpServicePeer& service);
  static void attach(const HttpServicePeer& service, const std::shared_ptr<PhoneCardWorld>& world);

  PhoneCardWorld(std::shared_ptr<CommunityWorld> world, std::weak_ptr<PaymentWorld> payments)
      : world_(std::move(world)), payments_(std::move(payments)) {}

  HttpServicePeer::Reply placeCardOrder(const HttpServicePeer::Seen& request);
  // The next orders are answered with these states instead (message "充值卡充值失败" unless
  // 305); none of them credits.
  void scriptStates(std::deque<int> states);

  [[nodiscard]] std::vector<CardOrder> orders() const;

 private:
  // The payer: the user of the request's login token, else its identity header.
  std::string payerOf(const HttpServicePeer::Seen& request) const;

  const std::shared_ptr<CommunityWorld> world_;
  const std::weak_ptr<PaymentWorld> payments_;
  mutable platform::Mutex mutex_;
  std::deque<int> scripted_ GUARDED_BY(mutex_);
  std::vector<CardOrder> orders_ GUARDED_BY(mutex_);
  std::set<std::string> usedCards_ GUARDED_BY(mutex_);
};

}  // namespace peers
