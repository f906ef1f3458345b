// Delayed calls aimed at a target (perform-after-delay) and their cancellation.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/TestMainLoop.h"

using namespace std::chrono_literals;
using platform::RunLoop;
using platform::TestMainLoop;

namespace {

// Plays two parts: its address is the target that delayed calls are filed under, and its list
// records which of them ran.
struct Screen {
  std::vector<std::string> calls;
};

TEST(RunLoopDelayedCalls, RunAfterTheirDelay) {
  TestMainLoop loop;
  Screen s;
  RunLoop::main().performAfterDelay(&s, "hideBubble", 2s, [&] { s.calls.push_back("hideBubble"); });
  // Stops one millisecond short of the 2 s delay, so the next step shows that the call runs as
  // soon as its time is reached and not a moment earlier.
  loop.advance(1999ms);
  EXPECT_TRUE(s.calls.empty());
  loop.advance(1ms);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"hideBubble"}));
}

TEST(RunLoopDelayedCalls, CancelByTargetDropsEveryCallOfThatTargetOnly) {
  TestMainLoop loop;
  Screen a, b;
  for (Screen* s : {&a, &b}) {
    // Captures s by value, since the loop variable is gone by the time the call runs.
    RunLoop::main().performAfterDelay(s, "hideBubble", 2s, [s] { s->calls.push_back("hideBubble"); });
    RunLoop::main().performAfterDelay(s, "retry", 1s, [s] { s->calls.push_back("retry"); });
  }
  RunLoop::main().cancelPerforms(&a);
  loop.advance(5s);
  EXPECT_TRUE(a.calls.empty());
  // Calls run by due time, not in the order they were scheduled: retry at 1 s comes before
  // hideBubble at 2 s.
  EXPECT_EQ(b.calls, (std::vector<std::string>{"retry", "hideBubble"}));
}

TEST(RunLoopDelayedCalls, CancelByTargetAndNameDropsOnlyThatName) {
  TestMainLoop loop;
  Screen a, b;
  for (Screen* s : {&a, &b}) {
    RunLoop::main().performAfterDelay(s, "hideBubble", 2s, [s] { s->calls.push_back("hideBubble"); });
    RunLoop::main().performAfterDelay(s, "hideBubble", 3s, [s] { s->calls.push_back("hideBubble2"); });
    RunLoop::main().performAfterDelay(s, "retry", 1s, [s] { s->calls.push_back("retry"); });
  }
  // Two pending calls of a share this name, due at 2 s and 3 s, and both are dropped. The same
  // names under b are untouched.
  RunLoop::main().cancelPerforms(&a, "hideBubble");
  loop.advance(5s);
  EXPECT_EQ(a.calls, (std::vector<std::string>{"retry"}));
  EXPECT_EQ(b.calls, (std::vector<std::string>{"retry", "hideBubble", "hideBubble2"}));
}

// A new bubble cancels the pending hide of the old one (cancel, then schedule again).
TEST(RunLoopDelayedCalls, CancelThenRescheduleFromInsideADelayedCall) {
  TestMainLoop loop;
  Screen s;
  RunLoop::main().performAfterDelay(&s, "hide", 2s, [&] { s.calls.push_back("hide@2"); });
  RunLoop::main().performAfterDelay(&s, "newBubble", 1s, [&] {
    // Runs at 1 s, while the first hide is still waiting for 2 s. The cancel has to come before
    // the new call, which has the same target and name and would otherwise be dropped with the old
    // one. The replacement is due at 1 + 2 = 3 s.
    RunLoop::main().cancelPerforms(&s, "hide");
    RunLoop::main().performAfterDelay(&s, "hide", 2s, [&] { s.calls.push_back("hide@3"); });
  });
  loop.advance(10s);
  EXPECT_EQ(s.calls, (std::vector<std::string>{"hide@3"}));
}

TEST(RunLoopDelayedCalls, CancelReleasesWhatTheCallCaptured) {
  TestMainLoop loop;
  auto kept = std::make_shared<Screen>();
  std::weak_ptr<Screen> watch = kept;
  RunLoop::main().performAfterDelay(kept.get(), "finish", 2s, [kept] { kept->calls.push_back("finish"); });
  // The address is saved before kept is reset, as get() would return null afterwards. The object
  // itself lives on in the lambda's capture.
  const void* target = kept.get();
  kept.reset();
  EXPECT_FALSE(watch.expired());  // the strong form keeps its target alive until it runs
  RunLoop::main().cancelPerforms(target);
  EXPECT_TRUE(watch.expired());
}

TEST(RunLoopDelayedCalls, WeakTargetGoneMeansTheCallDoesNotRun) {
  TestMainLoop loop;
  int ran = 0;
  auto gone = std::make_shared<Screen>();
  auto alive = std::make_shared<Screen>();
  // Passing the shared_ptr instead of a raw address selects the weak form, which hands the target
  // to the callback as a reference. Only alive is still there at 10 s, so ran ends at 1.
  RunLoop::main().performAfterDelay(gone, "retry", 10s, [&](Screen&) { ++ran; });
  RunLoop::main().performAfterDelay(alive, "retry", 10s, [&](Screen& s) {
    ++ran;
    s.calls.push_back("retry");
  });
  std::weak_ptr<Screen> watch = gone;
  gone.reset();
  EXPECT_TRUE(watch.expired());  // the weak form does not keep its target
  loop.advance(10s);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(alive->calls, (std::vector<std::string>{"retry"}));
}

TEST(RunLoopDelayedCalls, WeakTargetCanBeCancelledFromItsDestructor) {
  TestMainLoop loop;
  struct Owner {
    // The last shared_ptr is already gone when the destructor runs, so the cancel has to find its
    // calls by address. For "x" the lost target would be enough to stop the call, but "y" knows
    // only a raw pointer and would still run at 1 s without this line.
    ~Owner() { RunLoop::main().cancelPerforms(this); }
  };
  int ran = 0;
  auto owner = std::make_shared<Owner>();
  RunLoop::main().performAfterDelay(owner, "x", 1s, [&](Owner&) { ++ran; });
  RunLoop::main().performAfterDelay(owner.get(), "y", 1s, [&] { ++ran; });  // strong, raw target
  owner.reset();
  loop.advance(2s);
  EXPECT_EQ(ran, 0);
}

}  // namespace
