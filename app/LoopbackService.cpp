#include "LoopbackService.h"

#include <memory>
#include <string>

#include "dataservice/NetConfiguration.h"
#include "dataservice/RechargeOrderSign.h"
#include "peers/HttpServicePeer.h"
#include "peers/RechargeRoutes.h"
#include "peers/world/GiftLedger.h"
#include "peers/world/PaymentWorld.h"
#include "platform/Uuid.h"

LoopbackService::LoopbackService(const std::filesystem::path& mediaClips, const std::string& videoClip)
    : community_({mediaClips, std::chrono::minutes(10), videoClip}) {
  std::string signingText = RechargeOrderSign::signingConstant();
  if (signingText.empty()) {
    // 11 random hexadecimal digits, this run's only.
    for (const char c : platform::Uuid::generate()) {
      if (c != '-' && signingText.size() < 11) signingText += c;
    }
    RechargeOrderSign::setSigningConstant(signingText);
  }
  recharge_ = std::make_shared<peers::RechargeWorld>(signingText, NetConfiguration::sharedNetConfig().getOemid());
  peers::installRechargeRoutes(community_.http(), recharge_);
  // Gifts are paid from the same balances.
  community_.gifts().setWallet(
      [recharge = recharge_](const std::string& userId, int64_t coins) { return recharge->spend(userId, coins); });
  // The payments area credits the same balances, and a red-diamond receipt makes a member.
  if (const auto payments = peers::PaymentWorld::of(community_.http())) {
    const auto recharge = recharge_;
    payments->configure({signingText, NetConfiguration::sharedNetConfig().getOemid(),
                         [recharge](const std::string& userId, int64_t coins) { recharge->credit(userId, coins); }});
    const std::weak_ptr<peers::PaymentWorld> weak = payments;
    recharge_->setReceiptCredited([weak](const std::string& userId, const std::string& productId) {
      const auto world = weak.lock();
      if (!world) return;
      if (productId == peers::RechargeWorld::kRedDiamondProduct) world->redDiamondPaid(userId, 1);
      if (productId == peers::RechargeWorld::kRedDiamondProduct3) world->redDiamondPaid(userId, 3);
      if (productId == peers::RechargeWorld::kRedDiamondProduct12) world->redDiamondPaid(userId, 12);
    });
  }
}
