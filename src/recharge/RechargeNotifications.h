#pragma once

#include <optional>

#include "platform/TypedNotification.h"

// The notifications of the recharge screens and the purchase manager (names as the system
// spells them).

// After every recharge outcome a screen announces, and alone when a screen ends without one.
inline constexpr char kCommonRechargeFinishdeNotification[] = "kCommonRechargeFinishdeNotification";
// The coin list's purchase-success alert closed.
inline constexpr char KIAPRechargeSuccessNotification[] = "KIAPRechargeSuccessNotification";

// The outcome of a receipt check: true, the purchase just made was accepted; false, its
// check failed (its row stays for the resend passes); none, a stored receipt was confirmed.
inline constexpr platform::TypedNotification<std::optional<bool>> IAPSuccessNotification{
    "IAPSuccessNotification", "IAPSuccessNotificationObjectKey"};
