#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Walk.h"

// The day's activity popup in the walk. The "home" stop (the reminder skipped) shows it over the
// home when today has one; after that stop it is closed whenever it comes up again (a login or
// logout asks for it anew), so that it hides none of the later stops.
WalkStop homeWithDailyActivityStop(std::function<bool(WalkContext&)> homeShows);
void closeDailyActivityAfter(std::vector<WalkStop>& stops, const std::string& stopName);
