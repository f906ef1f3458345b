#pragma once

#include <optional>
#include <string>

// Whether what the key window shows now has a way back a user can take: Escape goes somewhere
// (an alert's or a sheet's button, the screen's own back, close or skip control, a pop of the
// stack), and a screen's own control is where a pointer reaches it. The root screen has no way
// back to have, and the splash none yet. Answers what is wrong; none when nothing is. Main thread only.
std::optional<std::string> deadEndShown();
