#pragma once

// The stand-ins for the wallet's payment kit and the bank-card plugin: the person at the window
// confirms each payment in a small dialog (`askAtWindow`), headless a script pays at once; the
// provider's side is the order's notify address, which the loopback service answers by
// crediting the order. The wallet counts as installed. Main thread, once at start.
void installPaymentKitStandIns(bool askAtWindow);
