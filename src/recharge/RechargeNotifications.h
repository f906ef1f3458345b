#pragma once

#include <optional>

#include "dataservice/BalanceNotifications.h"
#include "platform/TypedNotification.h"

// The notifications of the recharge screens and the purchase manager (names as the system
// spells them).

// The coin list's purchase-success alert closed.
inline constexpr char KIAPRechargeSuccessNotification[] = "KIAPRechargeSuccessNotification";

// The outcomes of the wallet, card-plugin and web payments (names as the system spells them).
// A fixed-amount payment succeeded in the mode chooser.
inline constexpr char kAliPayRechargeInModePageSuccessNotification[] = "kAliPayRechargeInModePageSuccessNotification";
// A fixed-amount wallet payment failed in the mode chooser: object the chooser, user info
// "error" = "支付宝充值失败".
inline constexpr char kAliPayImMutableRechargeFailNotification[] = "kAliPayImMutableRechargeFailNotification";
// A wallet or card-plugin payment succeeded / failed (the amount selection's and the card
// plugin's outcomes).
inline constexpr char kAliPayRechargeSuccessNotification[] = "kAliPayRechargeSuccessNotification";
inline constexpr char kAliPayRechargeFailNotification[] = "kAliPayRechargeFailNotification";
// The wallet app returned its result through the URL scheme: object the result dictionary
// (platform::WalletResult), or none.
inline constexpr char kAlipayRechargeFinishedNotification[] = "kAlipayRechargeFinishedNotification";
// A phone card was accepted by the service (the entry screen shows its success alert).
inline constexpr char kCellPhoneRechargeSuccessNotification[] = "kCellPhoneRechargeSuccessNotification";
// A red-diamond membership was paid.
inline constexpr char kRechargeRedDiamondSuccessNotification[] = "kRechargeRedDiamondSuccessNotification";
// The user-info key of a failure's text.
inline constexpr char kRechargeErrorKey[] = "error";
inline constexpr char kWalletFailedText[] = "支付宝充值失败";
