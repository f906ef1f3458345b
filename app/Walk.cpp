/*
 * Runs the stops as a chain of run-loop turns: beginStop acts and starts a repeating poll, check
 * waits for the screen or the time-out, and a delayed task takes the snapshot, advances next_ and
 * begins the next stop. A shared_ptr must own the Walk before start, because the callbacks are
 * bound through weak_from_this and shared_from_this.
 */
#include "Walk.h"

#include <cstdio>

#include "platform/RunLoop.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"

namespace {

// How often a stop looks whether its screen is ready.
constexpr double kStopPollSeconds = 0.1;

}  // namespace

Walk::Walk(WalkContext context, std::vector<WalkStop> stops, Snapshot snapshot, Finished finished)
    : context_(std::move(context)),
      stops_(std::move(stops)),
      snapshot_(std::move(snapshot)),
      finished_(std::move(finished)) {}

Walk::~Walk() {
  if (poll_) poll_->invalidate();
  platform::RunLoop::main().cancelPerforms(this);
}

void Walk::start() { beginStop(); }

void Walk::beginStop() {
  if (next_ >= stops_.size()) {
    if (finished_) finished_(true);
    return;
  }
  auto& stop = stops_[next_];
  if (stop.act) stop.act(context_);
  stopStarted_ = platform::RunLoop::main().now();
  poll_ = platform::Timer::scheduledTimer(platform::seconds(kStopPollSeconds), true,
                                          platform::bindWeak(weak_from_this(), &Walk::check));
}

void Walk::check() {
  auto& stop = stops_[next_];
  // Readiness is asked before the time-out, so a screen that is ready at a late poll still passes.
  if (stop.ready && !stop.ready(context_)) {
    if (platform::RunLoop::main().now() - stopStarted_ < stop.timeOut) return;
    poll_->invalidate();
    std::printf("kuvkuv: walk stop \"%s\" failed: its screen was not ready in time\n", stop.name.c_str());
    std::fflush(stdout);
    if (finished_) finished_(false);
    return;
  }
  // Stopped before settling, or later ticks would schedule further snapshots of the same stop.
  poll_->invalidate();
  platform::RunLoop::main().performAfterDelay(
      shared_from_this(), "settle", platform::seconds(stop.settleSeconds), [](Walk& self) {
        const auto& settled = self.stops_[self.next_];
        char name[96];
        std::snprintf(name, sizeof name, "%02zu-%s", self.next_ + 1, settled.name.c_str());
        self.snapshot_(name, settled.what);
        ++self.next_;
        self.beginStop();
      });
}
