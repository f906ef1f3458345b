/*
 * Keeps a map of the steps under way and arms one delayed main-loop call for each as its time-out.
 * Whichever end comes first cancels that call and erases the entry. The time-out and endRun() both
 * go through fail(), which counts, prints and then tells the handler; abandonRun() goes round it.
 */
#include "MainJobSteps.h"

#include <cmath>
#include <cstdio>

#include "platform/RunLoop.h"

void MainJobSteps::begin(const std::string& step, platform::Duration timeOut,
                         std::function<std::string()> timeOutDetail) {
  auto& loop = platform::RunLoop::main();
  // Beginning a step again drops its earlier time-out, so the old call can't cut the new attempt
  // short.
  loop.cancelPerforms(this, step);
  pending_[step] = std::move(timeOutDetail);
  const double seconds = std::chrono::duration<double>(timeOut).count();
  loop.performAfterDelay(shared_from_this(), step, timeOut, [step, seconds](MainJobSteps& self) {
    if (!self.pending(step)) return;
    // A copy, so the callable outlives its entry if running it ends the step.
    const auto detail = self.pending_[step];
    std::string reason = "time-out (no answer within " + std::to_string(std::lround(seconds)) + " s)";
    if (detail) {
      if (const std::string more = detail(); !more.empty()) reason += ": " + more;
    }
    self.fail(step, reason);
  });
}

void MainJobSteps::succeed(const std::string& step) {
  platform::RunLoop::main().cancelPerforms(this, step);
  pending_.erase(step);
}

void MainJobSteps::fail(const std::string& step, const std::string& reason) {
  platform::RunLoop::main().cancelPerforms(this, step);
  pending_.erase(step);
  ++failures_;
  std::printf("kuvkuv: %s failed: %s\n", step.c_str(), reason.c_str());
  std::fflush(stdout);
  if (onFailure_) onFailure_(step, reason);
}

void MainJobSteps::endRun() {
  // Looks up the first entry afresh each round, because the failure handler may change the map
  // too.
  while (!pending_.empty()) {
    const std::string step = pending_.begin()->first;  // a copy: fail() erases the entry
    fail(step, "not finished when the run ended");
  }
}

void MainJobSteps::abandonRun(const std::string& why) {
  auto& loop = platform::RunLoop::main();
  for (const auto& [step, detail] : pending_) {
    loop.cancelPerforms(this, step);
    std::printf("kuvkuv: %s not finished: %s\n", step.c_str(), why.c_str());
  }
  std::fflush(stdout);
  pending_.clear();
}
