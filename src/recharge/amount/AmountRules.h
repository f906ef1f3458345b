#pragma once

#include <optional>
#include <string>

// The arithmetic of the amount selection: 600 coins per yuan, the preset from a coin count, the
// typed amount in whole yuan and the limits of each way.
namespace amountrules {

inline constexpr int kCoinsPerYuan = 600;
inline constexpr double kWebPaymentLimit = 30000;
inline constexpr double kCardPluginLimit = 500;
inline constexpr char kCoinsPrefix[] = "充值KuvKuv币:";

// "%d" of the coin count's integer value divided by 600, rounded up; "0" without a count.
std::string presetFromCoins(const std::optional<std::string>& coins);
// The field's number written with "%.0f" (whole yuan).
std::string wholeYuan(const std::string& typed);
// "充值KuvKuv币:<yuan × 600>个".
std::string coinsLabel(double yuan);
std::string coinsLabel(const std::string& amount);
// "0", empty or none: no amount.
bool isEmptyAmount(const std::optional<std::string>& amount);
// The refusal of an amount above the way's limit (an amount equal to it passes); none when it passes.
std::optional<std::string> limitRefusal(int way, const std::string& amount);

}  // namespace amountrules
