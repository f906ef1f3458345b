#pragma once

// Posted (no payload, main thread) whenever the user's balance may have changed: after every
// recharge outcome a recharge screen announces (and alone when such a screen ends without one),
// and after a collected task reward. The balance displays (the personal centre, the song sheet)
// ask for the balance again on it. The name is the system's own, spelling included.
inline constexpr char kCommonRechargeFinishdeNotification[] = "kCommonRechargeFinishdeNotification";
