#pragma once

#include <optional>

#include "platform/TypedNotification.h"

// Posted (no payload, main thread) whenever the user's balance may have changed: after every
// recharge outcome a recharge screen announces (and alone when such a screen ends without one),
// and after a collected task reward. The balance displays (the personal centre, the song sheet)
// ask for the balance again on it. The name is the system's own, spelling included.
inline constexpr char kCommonRechargeFinishdeNotification[] = "kCommonRechargeFinishdeNotification";

// The outcome of a receipt check: true, the purchase just made was accepted; false, its
// check failed (its row stays for the resend passes); none, a stored receipt was confirmed.
// The home index asks for its banners again on an accepted purchase.
inline constexpr platform::TypedNotification<std::optional<bool>> IAPSuccessNotification{
    "IAPSuccessNotification", "IAPSuccessNotificationObjectKey"};

// A fixed-amount success alert closed, or a web page reported a payment.
inline constexpr char KRechargeSuccessNotification[] = "KRechargeSuccessNotification";
