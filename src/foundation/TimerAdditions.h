#pragma once

#include <memory>

#include "platform/Timer.h"

// Pausing and resuming a repeating timer without invalidating it: the carousels pause their page
// turns while the user drags and resume them after. A null or invalid timer is left alone.

// Fire date in the distant future: the timer stays scheduled but does not fire.
void pauseTimer(const std::shared_ptr<platform::Timer>& timer);
// Fire date now: the timer fires on the next turn, then every interval.
void resumeTimer(const std::shared_ptr<platform::Timer>& timer);
// Fire date `seconds` from now.
void resumeTimerAfterTimeInterval(const std::shared_ptr<platform::Timer>& timer, double seconds);
