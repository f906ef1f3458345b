// The payments area: wallet and card-plugin orders and their settlement by the kits, the
// wallet's web-payment pages, the red-diamond membership with its information pages, and the
// nobility page.
#include <memory>

#include "peers/world/PaymentWorld.h"
#include "peers/world/WorldAreas.h"

namespace peers {

void installPaymentRoutes(WorldContext& context) {
  auto payments = std::make_shared<PaymentWorld>(context.http.baseUrl());
  // The demo's accounts: their red-diamond levels, and their nobility grades as the nobility
  // page counts them (1 king … 6 baron); the guest has no rank and 500 yuan this month.
  for (const auto& user : context.world->accounts()) {
    if (user.redDiamondLevel > 0) payments->redDiamondPaid(user.userId, user.redDiamondLevel * 2);
    const int rank = user.nobleLevel > 0 ? 7 - user.nobleLevel : 0;
    payments->setNobility(user.userId, rank, rank > 0 ? 6000 : 500, rank > 0 ? 2000 : 0, rank > 0 ? 4000 : 1500);
  }
  payments->setNobility(context.world->guest().userId, 0, 500, 0, 1500);
  PaymentWorld::attach(context.http, payments);
  auto& http = context.http;
  http.setHandler("/pay/alipluginpay.do",
                  [payments](const HttpServicePeer::Seen& r) { return payments->placeKitOrder(r, "alipay"); });
  http.setHandler("/pay/upluginpay.do",
                  [payments](const HttpServicePeer::Seen& r) { return payments->placeKitOrder(r, "unionpay"); });
  http.setHandler("/pay/kitnotify.do", [payments](const HttpServicePeer::Seen& r) { return payments->settle(r); });
  http.setHandler("/pay/alicstowebpay.do",
                  [payments](const HttpServicePeer::Seen& r) { return payments->webPayPage(r); });
  http.setHandler("/pay/webpayresult.do",
                  [payments](const HttpServicePeer::Seen& r) { return payments->webPayResult(r); });
  http.setHandler("/pay/pay_viewvip.do", [payments](const HttpServicePeer::Seen& r) { return payments->vipPage(r); });
  http.setHandler("/user/getredvipinfo.do",
                  [payments](const HttpServicePeer::Seen& r) { return payments->redVipInfo(r); });
  http.setHandler("/user/nobilityinfo.do",
                  [payments](const HttpServicePeer::Seen& r) { return payments->nobilityInfo(r); });
}

}  // namespace peers
