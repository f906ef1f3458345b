// The phone-card area: card orders with the operators' answers.
#include <algorithm>
#include <map>
#include <memory>

#include "peers/world/CommunityWorld.h"
#include "peers/world/PaymentWorld.h"
#include "peers/world/PhoneCardWorld.h"
#include "peers/world/ServiceAreaRegistry.h"
#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"

namespace peers {

// Named, not anonymous: the area files are compiled together.
namespace cardroutes {

// Coins credited for one unit of an order's amount, so an amount of "10" is worth 10 * 600 = 6000
// coins.
constexpr int64_t kCoinsPerYuan = 600;
constexpr int kSubmitted = 305;

// The size test comes first because the subtraction is unsigned: for a text shorter than the
// ending it would wrap to a huge position and make compare throw.
bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The lengths of each operator's cards (by pay type): serial numbers, then passwords.
bool lengthsFit(const std::string& paytype, size_t serial, size_t password) {
  // Serial and password lengths are tested independently, not as pairs: for pay type "8", a
  // 10-character serial passes with a 21-character password. Only lengths count here, not which
  // characters are used.
  auto in = [](size_t n, std::initializer_list<size_t> ok) { return std::find(ok.begin(), ok.end(), n) != ok.end(); };
  if (paytype == "8") return in(serial, {10, 16, 17}) && in(password, {8, 17, 18, 21});
  if (paytype == "20") return serial == 15 && password == 19;
  if (paytype == "36") return serial == 19 && password == 18;
  return false;
}

std::string withoutSpaces(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
  return text;
}

// Writes the state into the order as well as the reply, so the caller must push the order to
// orders_ after this call for the record to show it.
HttpServicePeer::Reply answered(PhoneCardWorld::CardOrder& order, int state, const std::string& message) {
  order.state = std::to_string(state);
  return world::refused(state, message);
}

}  // namespace cardroutes

std::shared_ptr<PhoneCardWorld> PhoneCardWorld::of(const HttpServicePeer& service) {
  return ServiceAreaRegistry<PhoneCardWorld>::of(service);
}

void PhoneCardWorld::attach(const HttpServicePeer& service, const std::shared_ptr<PhoneCardWorld>& world) {
  ServiceAreaRegistry<PhoneCardWorld>::attach(service, world);
}

void PhoneCardWorld::scriptStates(std::deque<int> states) {
  platform::MutexLock lock(mutex_);
  // Replaces whatever was left of an earlier script. An empty deque returns the area to its normal
  // checks.
  scripted_ = std::move(states);
}

std::vector<PhoneCardWorld::CardOrder> PhoneCardWorld::orders() const {
  platform::MutexLock lock(mutex_);
  return orders_;
}

std::string PhoneCardWorld::payerOf(const HttpServicePeer::Seen& request) const {
  const auto token = request.headers.find("meck");
  if (token != request.headers.end() && world_) {
    // A token that matches no user isn't an error here: the lookup falls through to the identity
    // header, and to an empty id if that is missing too.
    if (const auto user = world_->userOfToken(token->second)) return user->userId;
  }
  const auto identity = request.headers.find("kuvkuv_id");
  return identity == request.headers.end() ? "" : identity->second;
}

HttpServicePeer::Reply PhoneCardWorld::placeCardOrder(const HttpServicePeer::Seen& request) {
  CardOrder order;
  order.userId = payerOf(request);
  order.paytype = world::param(request, "paytype");
  order.amount = world::param(request, "amount");
  order.cardNumber = world::param(request, "cardno");
  order.roomId = world::param(request, "roomid");
  const std::string password = world::param(request, "cardpass");
  // Holding the shared pointer keeps the payments area alive until the credit at the end. If it is
  // already gone, signedRight stays false and an unscripted POST is answered 301.
  const auto payments = payments_.lock();
  const bool signedRight =
      payments && payments->signs({order.amount, order.paytype, order.userId, password, order.cardNumber},
                                  world::param(request, "sign"));
  int64_t credit = 0;
  HttpServicePeer::Reply reply;
  {
    platform::MutexLock lock(mutex_);
    // A scripted state is used up by one request of any kind, before the method, sign or card is
    // looked at.
    if (!scripted_.empty()) {
      const int state = scripted_.front();
      scripted_.pop_front();
      reply = cardroutes::answered(order, state, state == cardroutes::kSubmitted ? "充值卡已提交" : "充值卡充值失败");
    } else if (request.method != "POST") {
      reply = cardroutes::answered(order, 405, "请求方式错误");
    } else if (!signedRight) {
      reply = cardroutes::answered(order, 301, "订单签名错误");
    } else if (!cardroutes::lengthsFit(order.paytype, order.cardNumber.size(),
                                       cardroutes::withoutSpaces(password).size()) ||
               order.amount.empty()) {
      reply = cardroutes::answered(order, 402, "卡号或密码错误");
    } else if (usedCards_.count(order.cardNumber) != 0) {
      // Tested before the special endings, so a second order with an accepted "0305" serial gets
      // 403, not 305. A refused "0399" serial is never stored and gets 399 each time.
      reply = cardroutes::answered(order, 403, "该充值卡已使用");
    } else if (cardroutes::endsWith(order.cardNumber, "0305")) {
      usedCards_.insert(order.cardNumber);
      reply = cardroutes::answered(order, cardroutes::kSubmitted, "充值卡已提交");
    } else if (cardroutes::endsWith(order.cardNumber, "0399")) {
      reply = cardroutes::answered(order, 399, "充值卡无效");
    } else {
      usedCards_.insert(order.cardNumber);
      order.state = "0";
      credit = std::atoll(order.amount.c_str()) * cardroutes::kCoinsPerYuan;
      // The number counts recorded orders, refused ones included: after two refusals the first
      // good card gets "MC3".
      reply = world::ok({{"orderno", "MC" + std::to_string(orders_.size() + 1)}});
    }
    orders_.push_back(order);
  }
  // Done after mutex_ is released, so the payments area is not called under this lock. A positive
  // credit implies signedRight, hence payments is not null.
  if (credit > 0) payments->creditCoins(order.userId, credit);
  return reply;
}

void installPhoneCardRoutes(WorldContext& context) {
  // The payments area is looked up once, here, so it must be on the service before this runs.
  auto cards = std::make_shared<PhoneCardWorld>(context.world, PaymentWorld::of(context.http));
  PhoneCardWorld::attach(context.http, cards);
  context.http.setHandler("/pay/mobcardpay.do",
                          [cards](const HttpServicePeer::Seen& r) { return cards->placeCardOrder(r); });
}

}  // namespace peers
