#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ViewController.h"

// The ways of paying an amount: the wallet app, its web payment, the card plugin.
inline constexpr int32_t kWayWalletApp = 0;
inline constexpr int32_t kWayWebPayment = 1;
inline constexpr int32_t kWayCardPlugin = 2;

// The amount selection for a way; `coins`, when given, presets the amount.
std::shared_ptr<platform::ui::ViewController> makeAmountSelection(const std::string& roomId,
                                                                  const std::string& anchorId,
                                                                  const std::optional<std::string>& coins, int32_t way);
// The web recharge page on `url` (a wallet web payment of `amount` yuan).
std::shared_ptr<platform::ui::ViewController> makeWebRecharge(const std::string& url, const std::string& roomId,
                                                              bool immutable, const std::string& amount);
