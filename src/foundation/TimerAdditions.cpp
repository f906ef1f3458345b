/*
 * Pauses and resumes by moving the fire date alone, so a paused timer stays valid and either
 * resume function can restart it with a date taken from the main run loop's clock.
 */
#include "foundation/TimerAdditions.h"

#include "platform/RunLoop.h"

void pauseTimer(const std::shared_ptr<platform::Timer>& timer) {
  if (timer && timer->isValid()) timer->setFireDate(platform::Timer::distantFuture());
}

void resumeTimer(const std::shared_ptr<platform::Timer>& timer) {
  if (timer && timer->isValid()) timer->setFireDate(platform::RunLoop::main().now());
}

void resumeTimerAfterTimeInterval(const std::shared_ptr<platform::Timer>& timer, double seconds) {
  if (timer && timer->isValid()) timer->setFireDate(platform::RunLoop::main().now() + platform::seconds(seconds));
}
