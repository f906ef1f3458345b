#pragma once

#include <vector>

#include "Walk.h"

// The app shell's other pages on the walk: the notices tab, a category's notices, search with its
// history and results, and the browsing history. They start and end on the home tab.
void addShellPageStops(std::vector<WalkStop>& stops);

// The user terms presented over everything after the first init answer (a first start).
WalkStop termsStop();
// The terms page's agree button, when the page is up.
void agreeToTerms(WalkContext& c);
