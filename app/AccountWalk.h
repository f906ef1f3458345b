#pragma once

#include <vector>

#include "Walk.h"

// The account stops of the walk: the login hub, the phone registration page (and its picture-code
// popup), the account-number page, a registration by phone with the SMS code the loopback service
// sent, the success page, a logout, and a login with the new KuvKuv number.
void addAccountStops(std::vector<WalkStop>& stops);
