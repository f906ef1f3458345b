#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "peers/HttpServicePeer.h"
#include "platform/Mutex.h"

namespace peers {

// The recharge side of the loopback community service: the price list, the in-app purchase
// order (its "sign" checked), the receipt check with its own states, and the coin balance
// that an accepted receipt credits. A receipt is credited once per store transaction; a
// receipt seen again is answered with the "already checked" state 201.
// Safe from the service's worker threads and the test thread alike.
class RechargeWorld {
 public:
  struct Product {
    std::string productId;
    std::string price;  // yuan
    int64_t coins = 0;
  };

  // `signingText`: the deployment's order signing text; `oemid`: the client's product id,
  // which leads the signed fields.
  RechargeWorld(std::string signingText, std::string oemid);

  // The coin products of the in-app purchase (the default: 6, 30 and 98 yuan) and the
  // red-diamond offer's product.
  static std::vector<Product> defaultCoinProducts();
  static constexpr char kRedDiamondProduct[] = "com.kuvkuv.reddiamond.1month";

  // The red-diamond offers' products (one, three and twelve months; the first is
  // kRedDiamondProduct).
  static constexpr char kRedDiamondProduct3[] = "com.kuvkuv.reddiamond.3month";
  static constexpr char kRedDiamondProduct12[] = "com.kuvkuv.reddiamond.12month";

  // Adds coins to a user's balance (payments made outside the store).
  void credit(const std::string& userId, int64_t coins);

  // Beans: every user starts with kStartingBeans; kBeansPerCoin of them buy one coin.
  static constexpr int64_t kStartingBeans = 100;
  static constexpr int64_t kBeansPerCoin = 10;
  void setBeans(const std::string& userId, int64_t beans);
  int64_t beansOf(const std::string& userId) const;
  // Takes `coins` from the balance when it holds that many (a gift paid); false, taking nothing,
  // otherwise.
  bool spend(const std::string& userId, int64_t coins);
  // Told of every receipt credited, with the user and the product (the red-diamond offers make
  // a member elsewhere). Set before the service answers.
  void setReceiptCredited(std::function<void(const std::string& userId, const std::string& productId)> told);

  // The next receipt checks are answered with these states instead ("500", "204", ...).
  void scriptReceiptStates(std::deque<std::string> states);
  // The next price-list answers are refusals (state "401", message "价格列表暂不可用").
  void failPriceLists(int count);

  int64_t coinsOf(const std::string& userId) const;
  // How many times the transaction's receipt was credited (0 or 1), and checked in all.
  int creditsOf(const std::string& transactionId) const;
  int checksOf(const std::string& transactionId) const;
  // Every credited transaction with its count of credits.
  std::map<std::string, int> credits() const;
  int receiptChecks() const;
  int ordersPlaced() const;
  int priceLists() const;

  HttpServicePeer::Reply priceList();
  HttpServicePeer::Reply placeOrder(const HttpServicePeer::Seen& request);
  HttpServicePeer::Reply checkReceipt(const HttpServicePeer::Seen& request);
  HttpServicePeer::Reply fortune(const HttpServicePeer::Seen& request);
  // "count" beans of the identity header's user turned into coins ("type" 1).
  HttpServicePeer::Reply exchangeBeans(const HttpServicePeer::Seen& request);

 private:
  struct Order {
    std::string userId;
    std::string productId;
  };
  const std::string signingText_;
  const std::string oemid_;
  const std::vector<Product> products_;
  mutable platform::Mutex mutex_;
  std::map<std::string, int64_t> coins_ GUARDED_BY(mutex_);
  std::map<std::string, int64_t> beans_ GUARDED_BY(mutex_);  // users not listed hold kStartingBeans
  std::map<std::string, Order> orders_ GUARDED_BY(mutex_);
  std::map<std::string, int> credits_ GUARDED_BY(mutex_);
  std::map<std::string, int> checks_ GUARDED_BY(mutex_);
  std::deque<std::string> scriptedStates_ GUARDED_BY(mutex_);
  std::function<void(const std::string&, const std::string&)> receiptCredited_ GUARDED_BY(mutex_);
  int failPriceLists_ GUARDED_BY(mutex_) = 0;
  int receiptChecks_ GUARDED_BY(mutex_) = 0;
  int ordersPlaced_ GUARDED_BY(mutex_) = 0;
  int priceLists_ GUARDED_BY(mutex_) = 0;
  int64_t nextOrder_ GUARDED_BY(mutex_) = 1;
};

// The "sign" of an order: the MD5 (lower-case hex) of `fields` and `signingText` joined by "|".
std::string orderSignature(const std::vector<std::string>& fields, const std::string& signingText);

// Registers the recharge routes of `world` on the service: "/pay/paygradslist.do",
// "/pay/iosiappay.do", "/system/checkreceipt.do", "/user/fortune.do" and the bean exchange
// "/user/changepeas2coins.do".
void installRechargeRoutes(HttpServicePeer& peer, const std::shared_ptr<RechargeWorld>& world);

}  // namespace peers
