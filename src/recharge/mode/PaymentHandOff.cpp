/*
 * Builds the values an order needs and passes finished orders to the wallet kit. A caller signs
 * its fields with signWith, sends the order, takes the order string out of the answer with
 * plugString and gives it to payWithWallet, whose result walletPaid judges. The web payment skips
 * the order request: its signed values travel in the page address.
 */
#include "recharge/mode/PaymentHandOff.h"

#include <nlohmann/json.hpp>

#include "dataservice/NetConfiguration.h"
#include "dataservice/RechargeOrderSign.h"
#include "foundation/CLocaleNumbers.h"
#include "platform/WalletPaymentWait.h"
#include "recharge/RechargeUser.h"

namespace payment {

std::string ownId() { return rechargeUserId(); }

// The oemid goes first and the fields keep the caller's order, so {"1", "10"} is signed as oemid,
// "1", "10".
std::string signWith(const std::vector<std::string>& fields) {
  std::vector<std::string> all{NetConfiguration::sharedNetConfig().getOemid()};
  all.insert(all.end(), fields.begin(), fields.end());
  return RechargeOrderSign::signWithFields(all);
}

std::optional<std::string> plugString(const ResponsePtr& response) {
  if (!response || !response->returnDataArray || response->returnDataArray->empty()) return std::nullopt;
  // The pointer form of any_cast yields null for another type instead of throwing, and the held
  // pointer can itself be null, hence both checks.
  const auto* content =
      std::any_cast<std::shared_ptr<const nlohmann::ordered_json>>(&response->returnDataArray->front());
  if (!content || !*content || !(*content)->is_object()) return std::nullopt;
  const auto it = (*content)->find("plug_string");
  if (it == (*content)->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

void payWithWallet(const std::string& order, platform::AlipayWalletKit::Callback callback) {
  // The wait begins before the kit is called, so that even an immediate answer finds it, and ends
  // before the callback runs. The order is captured by value because the answer can outlive this
  // call.
  platform::WalletPaymentWait::shared().begin(order);
  platform::AlipayWalletKit::shared()->payOrder(
      order, kWalletScheme,
      [order, callback = std::move(callback)](const std::optional<platform::WalletResult>& result) {
        platform::WalletPaymentWait::shared().end(order);
        if (callback) callback(result);
      });
}

bool walletPaid(const std::optional<platform::WalletResult>& result) {
  if (!result) return false;
  const auto it = result->find("resultStatus");
  return it != result->end() && it->second == "9000";
}

std::string webPayURL(const std::string& amount, const std::string& sign, const std::string& roomId,
                      const std::string& anchorIds, const std::string& goodsId, const std::string& orderType) {
  std::string url = NetConfiguration::sharedNetConfig().configItem().base_url.value_or("") + "/" +
                    "pay/alicstowebpay.do?amount=" + amount + "&kuvkuv_id=" + ownId() + "&sign=" + sign;
  // The performers are dropped when there is no room, whereas goods_id is sent even when empty.
  if (!roomId.empty()) url += "&roomid=" + roomId + "&broadid=" + anchorIds;
  return url + "&goods_id=" + goodsId + "&type=" + orderType;
}

// "10" gives 10 * 600, returned as "6000".
std::string coinsForYuan(const std::string& amount) {
  const double yuan = clocale::leadingDouble(amount);
  return clocale::fixed(yuan * kCoinsPerYuan, 0);
}

}  // namespace payment
