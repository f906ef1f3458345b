#pragma once

#include <vector>

#include "Walk.h"

// The walk's phone-card and profile stops (after the payment stops): the operator chooser, a
// China Unicom card's values with the user's header, the card entry with a card typed, and the
// card paid with its success alert; the personal information page, the nickname editor and a
// name changed, and the bean exchange before and after.
void addCardAndProfileStops(std::vector<WalkStop>& stops);
