/*
 * Turns coin counts and typed text into amount strings, and amounts into coin labels and limit
 * refusals. It keeps no state, and text counts only by the number it starts with.
 */
#include "recharge/amount/AmountRules.h"

#include <cmath>
#include <cstdlib>

#include "foundation/CLocaleNumbers.h"
#include "recharge/mode/RechargeWays.h"

namespace amountrules {

std::string presetFromCoins(const std::optional<std::string>& coins) {
  if (!coins) return "0";
  const long long count = std::atoll(coins->c_str());
  // Adding 599 before dividing rounds up: 601 coins give 1200 / 600 = 2 yuan and 600 give 1, while
  // zero or less gives 0.
  const long long yuan = count <= 0 ? 0 : (count + kCoinsPerYuan - 1) / kCoinsPerYuan;
  return std::to_string(yuan);
}

// Rounds rather than cuts: "12.7" becomes "13".
std::string wholeYuan(const std::string& typed) { return clocale::fixed(clocale::leadingDouble(typed), 0); }

std::string coinsLabel(double yuan) {
  return std::string(kCoinsPrefix) + clocale::fixed(yuan * kCoinsPerYuan, 0) + "个";
}

std::string coinsLabel(const std::string& amount) { return coinsLabel(clocale::leadingDouble(amount)); }

bool isEmptyAmount(const std::optional<std::string>& amount) { return !amount || amount->empty() || *amount == "0"; }

std::optional<std::string> limitRefusal(int way, const std::string& amount) {
  const double yuan = clocale::leadingDouble(amount);
  if (way == kWayWebPayment && yuan > kWebPaymentLimit) return "单笔充值超过限额（3万），请重新输入";
  if (way == kWayCardPlugin && yuan > kCardPluginLimit) return "单笔充值超过限额500元，请重新输入";
  return std::nullopt;
}

}  // namespace amountrules
