#pragma once

#include <functional>

#include "platform/Clock.h"
#include "platform/RunLoop.h"

namespace platform {

// Binds RunLoop::main() to the calling (test) thread for the life of the object, on a virtual
// clock by default, and leaves it as a fresh process would have it afterwards: tasks, timers and
// delayed calls of the test are dropped and blocked postSync() callers are released.
//
//   TEST(Session, HeartbeatEvery10s) {
//     platform::TestMainLoop loop;
//     ... start the session ...
//     loop.advance(70s);            // fires the 10 s timer 7 times, no sleeping
//     loop.runUntil([&] { return reply.has_value(); }, 5s);   // waits for a worker's post
//   }
//
// Real-clock mode serves end-to-end tests against the loopback peers.
class TestMainLoop {
 public:
  explicit TestMainLoop(ClockMode mode = ClockMode::Virtual);
  ~TestMainLoop();
  TestMainLoop(const TestMainLoop&) = delete;
  TestMainLoop& operator=(const TestMainLoop&) = delete;

  RunLoop& loop() { return RunLoop::main(); }
  TimePoint now() const { return RunLoop::main().now(); }

  void runUntilIdle() { RunLoop::main().runUntilIdle(); }
  bool runUntil(const std::function<bool()>& pred, Duration timeout) { return RunLoop::main().runUntil(pred, timeout); }
  void advance(Duration dt) { RunLoop::main().advance(dt); }
  bool advanceUntil(const std::function<bool()>& pred, Duration maxDt) {
    return RunLoop::main().advanceUntil(pred, maxDt);
  }
};

}  // namespace platform
