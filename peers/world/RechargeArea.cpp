#include "peers/world/RechargeArea.h"

#include "peers/HttpServicePeer.h"
#include "peers/RechargeRoutes.h"
#include "peers/world/CommunityService.h"
#include "peers/world/GiftLedger.h"
#include "peers/world/PaymentWorld.h"

namespace peers {

std::shared_ptr<RechargeWorld> addRechargeArea(CommunityService& service, const std::string& signingText,
                                               const std::string& oemid) {
  auto recharge = std::make_shared<RechargeWorld>(signingText, oemid);
  installRechargeRoutes(service.http(), recharge);
  // The accounts start with the balances their logins name.
  for (const auto& account : service.world().accounts()) recharge->credit(account.userId, account.coins);
  // Gifts are paid from the same balances, and coins won go to them.
  service.gifts().setWallet(
      [recharge](const std::string& userId, int64_t coins) { return recharge->spend(userId, coins); });
  service.gifts().setCredit([recharge](const std::string& userId, int64_t coins) { recharge->credit(userId, coins); });
  // The payments area credits the same balances, and a red-diamond receipt makes a member.
  if (const auto payments = PaymentWorld::of(service.http())) {
    payments->configure({signingText, oemid,
                         [recharge](const std::string& userId, int64_t coins) { recharge->credit(userId, coins); }});
    const std::weak_ptr<PaymentWorld> weak = payments;
    recharge->setReceiptCredited([weak](const std::string& userId, const std::string& productId) {
      const auto world = weak.lock();
      if (!world) return;
      if (productId == RechargeWorld::kRedDiamondProduct) world->redDiamondPaid(userId, 1);
      if (productId == RechargeWorld::kRedDiamondProduct3) world->redDiamondPaid(userId, 3);
      if (productId == RechargeWorld::kRedDiamondProduct12) world->redDiamondPaid(userId, 12);
    });
  }
  return recharge;
}

}  // namespace peers
