#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dataservice/ResponseItem.h"
#include "platform/PaymentKits.h"

// The order values and the kit calls that the mode chooser and the amount selection share.
namespace payment {

// The application's return scheme for the wallet app, and the card plugin's mode.
inline constexpr char kWalletScheme[] = "kuvkuv-alipay";
inline constexpr char kCardPluginMode[] = "00";
inline constexpr char kWalletAppURL[] = "alipay://";
// The order's pay way: "1".
inline constexpr char kPayWay[] = "1";
inline constexpr int kCoinsPerYuan = 600;
// The texts the payment screens share.
inline constexpr char kCreatingOrder[] = "订单创建中.....";
inline constexpr char kSuccessTitle[] = "恭喜您充值成功!";
inline constexpr char kNoNetworkText[] = "客官抱歉,网络加载失败,请检查您的网络设置...";
inline constexpr char kPaidText[] = "付费成功,请稍候查看您的帐户余额";

// The id of the current user, who orders and pays.
std::string ownId();
// The signature over oemid followed by `fields`.
std::string signWith(const std::vector<std::string>& fields);
// The order string of an order answer ("plug_string" of its first element); none without one.
std::optional<std::string> plugString(const ResponsePtr& response);
// Hands `order` to the wallet kit; the kit's answer goes to `callback`. Until the wallet answers,
// the order waits for its return address (platform::WalletPaymentWait), and only its own.
void payWithWallet(const std::string& order, platform::AlipayWalletKit::Callback callback);
// "resultStatus" "9000".
bool walletPaid(const std::optional<platform::WalletResult>& result);
// The web-payment page address: amount, own id, sign, room and performers (only with a room
// id), goods id and order type, under the service's base URL.
std::string webPayURL(const std::string& amount, const std::string& sign, const std::string& roomId,
                      const std::string& anchorIds, const std::string& goodsId, const std::string& orderType);
// The whole yuan of `amount` times 600, as "%.0f".
std::string coinsForYuan(const std::string& amount);

}  // namespace payment
