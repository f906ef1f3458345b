#pragma once

#include <memory>

#include "Walk.h"

class CommandAlertView;
class PersonalCenterPageController;

// What the walks do at the personal centre, as a finger would: find it, reach it past what the
// stops before left open, and log out there.
namespace centre_steps {

std::shared_ptr<PersonalCenterPageController> centre(const WalkContext& c);
// The alert shown over the window, if any.
std::shared_ptr<CommandAlertView> shownAlert(const WalkContext& c);
bool dailyPopupShows(const WalkContext& c);
// The personal tab of the home, past what the stops before left open (alerts, pushed screens and
// the day's activity popup, closed as its close button does).
void openPersonalTab(const WalkContext& c);
// The centre's logout button and the confirming alert's button.
void logOut(const WalkContext& c);

}  // namespace centre_steps
