#pragma once

#include <vector>

#include "Walk.h"

// The walk's payment and VIP stops (from the home, after the account stops): the payment-mode
// chooser, the amount grid, a wallet payment through the wallet stand-in with its success
// alert, a fixed-amount card payment with the result alert, the submitted form, the failure
// screen, the web recharge page, and the VIP centre's red-diamond and nobility pages. Each
// payment is credited by the loopback service; the balance is printed before and after.
void addPaymentStops(std::vector<WalkStop>& stops);
