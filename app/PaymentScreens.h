#pragma once

// The recharge screens beyond the store: the payment-mode chooser behind the room kit's
// recharge route, the screens the recharge screens open (service room, web page, phone cards).
// Main thread, once at start, after the coin list's maker.
void installPaymentScreens();
