#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"

namespace platform {
class Timer;
}
class AppDelegate;

// What a stop of the walk sees: the running application.
struct WalkContext {
  std::shared_ptr<AppDelegate> app;
  // The room the walk enters when a stop asks for one ("--room", else the list's first).
  std::string roomId;
  // The SMS code the loopback service sent to a phone (none against another service).
  std::function<std::optional<std::string>(const std::string& phone)> smsCodeFor;
  // The init answer waits until the splash has been looked at; this lets it through.
  std::function<void()> releaseInitAnswer;
};

// One stop of the main job's walk: an action, then a wait until the screen is ready (bounded),
// then a snapshot "<nn>-<name>.png" of the key window.
struct WalkStop {
  std::string name;
  std::string what;  // printed with the snapshot's path
  std::function<void(WalkContext&)> act;
  std::function<bool(WalkContext&)> ready;
  platform::Duration timeOut = std::chrono::seconds(15);
  // How long the screen settles (a push's slide, a fade) before the snapshot.
  double settleSeconds = 0.5;
};

// The stops, in order (WalkStops.cpp): later screens add theirs there.
std::vector<WalkStop> walkStops();

// Runs the stops one after the other on the main loop; a stop whose screen is not ready within its
// time-out is reported and the walk ends there. Main thread only.
class Walk : public std::enable_shared_from_this<Walk> {
 public:
  using Snapshot = std::function<bool(const std::string& name, const std::string& what)>;
  using Finished = std::function<void(bool allStops)>;

  Walk(WalkContext context, std::vector<WalkStop> stops, Snapshot snapshot, Finished finished);
  ~Walk();
  void start();
  bool done() const { return next_ >= stops_.size(); }
  // The stop under way ("" once done).
  std::string currentStop() const { return done() ? std::string() : stops_[next_].name; }
  // How far the walk came: the stops whose snapshot was taken, of all.
  size_t stopsDone() const { return next_; }
  size_t stopCount() const { return stops_.size(); }

 private:
  void beginStop();
  void check();

  WalkContext context_;
  std::vector<WalkStop> stops_;
  Snapshot snapshot_;
  Finished finished_;
  size_t next_ = 0;
  platform::TimePoint stopStarted_;
  std::shared_ptr<platform::Timer> poll_;
};
