#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "peers/HttpServicePeer.h"
#include "platform/Mutex.h"

namespace peers {

// The payments area of the loopback community service: the wallet and card-plugin orders with
// the kits' settlement, the wallet's web-payment pages, the red-diamond membership and the
// nobility page. A settled coin order is credited at 600 coins per yuan through the ledger
// (the recharge routes' balance); a settled red-diamond order, or a red-diamond receipt, makes
// its user a member. Safe from the service's worker threads and the test thread alike.
class PaymentWorld {
 public:
  struct KitOrder {
    std::string orderNo;
    std::string kit;   // "alipay" or "unionpay"
    std::string type;  // "1" coins, "2" red diamond
    std::string amount;
    std::string userId;
    std::string goodsId;
    std::map<std::string, std::string> params;  // as the client sent them
    bool settled = false;
  };
  // The red-diamond membership of a user.
  struct Membership {
    int level = 0;  // 0: none
    int64_t growth = 0;
    std::string expires;
  };
  struct Setting {
    std::string signingText;  // empty: signatures are not checked
    std::string oemid;
    std::function<void(const std::string& userId, int64_t coins)> credit;
  };

  static constexpr int kCoinsPerYuan = 600;

  // The area installed on `service` (made by its install function), or none.
  static std::shared_ptr<PaymentWorld> of(const HttpServicePeer& service);
  static void attach(const HttpServicePeer& service, const std::shared_ptr<PaymentWorld>& world);

  explicit PaymentWorld(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}
  void configure(Setting setting);

  HttpServicePeer::Reply placeKitOrder(const HttpServicePeer::Seen& request, const std::string& kit);
  // The kit's notice that an order was paid ("out_trade_no").
  HttpServicePeer::Reply settle(const HttpServicePeer::Seen& request);
  HttpServicePeer::Reply webPayPage(const HttpServicePeer::Seen& request);
  // The web page's pay ("1") or cancel ("0") of its order.
  HttpServicePeer::Reply webPayResult(const HttpServicePeer::Seen& request);
  HttpServicePeer::Reply redVipInfo(const HttpServicePeer::Seen& request);
  HttpServicePeer::Reply vipPage(const HttpServicePeer::Seen& request);
  HttpServicePeer::Reply nobilityInfo(const HttpServicePeer::Seen& request);

  // Credits coins paid outside the kits (phone cards) through the ledger.
  void creditCoins(const std::string& userId, int64_t coins);
  // True when `sign` signs oemid followed by `fields` (always when no signing text is set).
  [[nodiscard]] bool signs(const std::vector<std::string>& fields, const std::string& sign) const;

  // A red-diamond receipt was credited to `userId`.
  void redDiamondPaid(const std::string& userId, int months);
  // The nobility rank and month's recharge of a user (rank numbers from the top: 1 king … 6
  // baron, 0 none).
  void setNobility(const std::string& userId, int rank, int64_t monthCharge, int64_t gradesCharge,
                   int64_t upgradeCharge);
  // The next orders are refused with this message.
  void refuseOrders(int count);

  [[nodiscard]] std::vector<KitOrder> orders() const;
  [[nodiscard]] int64_t creditedCoins(const std::string& userId) const;
  [[nodiscard]] Membership membershipOf(const std::string& userId) const;

 private:
  struct Nobility {
    int rank = 0;
    int64_t monthCharge = 0;
    int64_t gradesCharge = 0;
    int64_t upgradeCharge = 2000;
  };
  // Settles an order under the lock; the coins to credit after it is released.
  std::optional<std::pair<std::string, int64_t>> settleLocked(const std::string& orderNo) REQUIRES(mutex_);

  const std::string baseUrl_;
  mutable platform::Mutex mutex_;
  Setting setting_ GUARDED_BY(mutex_);
  std::vector<KitOrder> orders_ GUARDED_BY(mutex_);
  std::map<std::string, int64_t> credited_ GUARDED_BY(mutex_);
  std::map<std::string, Membership> members_ GUARDED_BY(mutex_);
  std::map<std::string, Nobility> nobility_ GUARDED_BY(mutex_);
  int refuse_ GUARDED_BY(mutex_) = 0;
  int64_t nextOrder_ GUARDED_BY(mutex_) = 7001;
};

}  // namespace peers
