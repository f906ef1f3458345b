#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/Clock.h"

// The steps of the main job that are under way, each with its own time-out: a step ends
// by succeeding, by failing with a reason, by running out of time, or by the run ending
// first. Every failure is printed once as "kuvkuv: <step> failed: <reason>". Main thread only.
class MainJobSteps : public std::enable_shared_from_this<MainJobSteps> {
 public:
  // Starts `step` (again); after `timeOut` without an end it fails as a time-out, with
  // `timeOutDetail()` added to the reason when given.
  void begin(const std::string& step, platform::Duration timeOut, std::function<std::string()> timeOutDetail = {});
  void succeed(const std::string& step);
  void fail(const std::string& step, const std::string& reason);
  bool pending(const std::string& step) const { return pending_.count(step) != 0; }
  int failures() const { return failures_; }
  // The run ends: every step still under way fails as unfinished.
  void endRun();
  // The run was ended from outside (its bound, a signal, the window closed) before the steps
  // under way could end: each is printed as "kuvkuv: <step> not finished: <why>", no failure.
  void abandonRun(const std::string& why);
  // Told of every failure (after it was printed).
  using OnFailure = std::function<void(const std::string& step, const std::string& reason)>;
  void setOnFailure(OnFailure onFailure) { onFailure_ = std::move(onFailure); }

 private:
  std::map<std::string, std::function<std::string()>> pending_;
  int failures_ = 0;
  OnFailure onFailure_;
};
