/*
 * Checks the run loop's contract by driving it from the test's own thread through TestMainLoop, or
 * in the last test through a real run(). Tasks and timers go in through RunLoop::main(), and run
 * once the test pumps with runUntilIdle, runUntil, advance or advanceUntil. RunLoop::main() is one
 * object shared by the tests, so each test starts from a TestMainLoop or an explicit reset().
 * Workers that call postSync block until the loop answers, so the test must keep pumping, or close
 * the loop, before it joins them.
 */
#include "platform/RunLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/TestMainLoop.h"

using namespace std::chrono_literals;
using platform::RunLoop;
using platform::TestMainLoop;

namespace {

TEST(RunLoop, PostAsyncFromMainRunsAfterTheCallerReturns) {
  TestMainLoop loop;
  std::vector<std::string> trace;
  auto caller = [&] {
    RunLoop::main().postAsync([&] { trace.push_back("posted"); });
    trace.push_back("caller returns");
  };
  caller();
  EXPECT_EQ(trace, (std::vector<std::string>{"caller returns"}));
  loop.runUntilIdle();
  EXPECT_EQ(trace, (std::vector<std::string>{"caller returns", "posted"}));
}

TEST(RunLoop, PostAsyncFromWorkersKeepsEachPostersOrderAndRunsOnMain) {
  TestMainLoop loop;
  constexpr int kThreads = 4, kPosts = 200;
  std::vector<std::vector<int>> seen(kThreads);
  std::atomic<int> offMain{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    // The thread number is captured by value, since the loop variable changes while the earlier
    // workers are still running.
    workers.emplace_back([&, t] {
      for (int i = 0; i < kPosts; ++i)
        RunLoop::main().postAsync([&, t, i] {
          if (!RunLoop::main().isMainThread()) ++offMain;
          // No lock is needed on the vectors: the tasks run one after another on the main thread,
          // which offMain verifies.
          seen[t].push_back(i);
        });
    });
  }
  for (auto& w : workers) w.join();
  loop.runUntilIdle();
  EXPECT_EQ(offMain.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPosts));
    // Order is promised per poster only. Posts of different workers may interleave, so each
    // worker's list is compared with 0 to 199 separately.
    for (int i = 0; i < kPosts; ++i) EXPECT_EQ(seen[t][i], i);
  }
}

TEST(RunLoop, PostSyncFromWorkerRunsOnMainAndSeesItsState) {
  TestMainLoop loop;
  int mainState = 0;  // touched only on the main thread
  mainState = 42;
  std::atomic<bool> done{false};
  int seen = -1;
  bool ranOnMain = false;
  bool answered = false;
  std::thread worker([&] {
    answered = RunLoop::main().postSync([&] {
      seen = mainState;
      ranOnMain = RunLoop::main().isMainThread();
    });
    done = true;
  });
  // The main thread has to pump before it joins: the worker sits in postSync until its task has
  // run, so joining first would leave both waiting for each other.
  ASSERT_TRUE(loop.runUntil([&] { return done.load(); }, 10s));
  worker.join();
  EXPECT_TRUE(answered);
  EXPECT_EQ(seen, 42);
  EXPECT_TRUE(ranOnMain);
}

TEST(RunLoop, PostSyncOnMainRunsInline) {
  TestMainLoop loop;
  bool ran = false;
  EXPECT_TRUE(RunLoop::main().postSync([&] { ran = true; }));
  EXPECT_TRUE(ran);
}

TEST(RunLoop, PostSyncWithoutAMainThreadAnswersFalse) {
  RunLoop::main().reset();  // unbound, as before the app binds it
  bool ran = false;
  bool answered = true;
  std::thread worker([&] { answered = RunLoop::main().postSync([&] { ran = true; }); });
  worker.join();
  EXPECT_FALSE(answered);
  EXPECT_FALSE(ran);
}

TEST(RunLoop, PostSyncWaiterIsReleasedWhenTheLoopCloses) {
  // Whether the worker is already waiting or not yet queued when the loop goes, it must come back
  // with false and its task must never run. Repeat to meet both orders.
  for (int round = 0; round < 50; ++round) {
    std::atomic<bool> ran{false};
    // Starts at -1 so that a worker that never stored an answer can be told from one that got
    // false (0) or true (1).
    std::atomic<int> answer{-1};
    std::thread worker;
    {
      TestMainLoop loop;
      worker = std::thread([&] { answer = RunLoop::main().postSync([&] { ran = true; }) ? 1 : 0; });
      // Odd rounds give the worker a chance to queue its task before the loop closes; even rounds
      // tend to close it first.
      if (round % 2) std::this_thread::yield();
    }  // the loop is reset here without ever running the task
    worker.join();
    EXPECT_EQ(answer.load(), 0);
    EXPECT_FALSE(ran.load());
  }
}

TEST(RunLoop, IsMainThreadOnlyOnTheBoundThread) {
  TestMainLoop loop;
  EXPECT_TRUE(RunLoop::main().isMainThread());
  bool onWorker = true;
  std::thread([&] { onWorker = RunLoop::main().isMainThread(); }).join();
  EXPECT_FALSE(onWorker);
}

TEST(RunLoop, RunUntilWaitsForWorkersWithoutMovingVirtualTime) {
  TestMainLoop loop;
  const auto start = loop.now();
  bool timerFired = false;
  RunLoop::main().performAfterDelay(&timerFired, "t", 1s, [&] { timerFired = true; });
  bool posted = false;
  std::thread worker([&] { RunLoop::main().postAsync([&] { posted = true; }); });
  EXPECT_TRUE(loop.runUntil([&] { return posted; }, 10s));
  worker.join();
  // runUntil waits in real time for the worker's post. The virtual clock stays put, so the timer
  // due at 1 s is not reached.
  EXPECT_EQ(loop.now(), start);
  EXPECT_FALSE(timerFired);
}

TEST(RunLoop, RunUntilGivesUpAfterItsTimeout) {
  TestMainLoop loop;
  EXPECT_FALSE(loop.runUntil([] { return false; }, 1ms));
}

TEST(RunLoop, AdvanceRunsTasksPostedByTimersAtTheirTime) {
  TestMainLoop loop;
  const auto start = loop.now();
  std::vector<platform::Duration> at;
  RunLoop::main().performAfterDelay(&at, "a", 3s,
                                    [&] { RunLoop::main().postAsync([&] { at.push_back(loop.now() - start); }); });
  loop.advance(5s);
  // The task is posted when the timer fires at 3 s and must run before the clock moves on. Had it
  // waited until the end of the advance it would have noted 5 s.
  EXPECT_EQ(at, (std::vector<platform::Duration>{3s}));
  EXPECT_EQ(loop.now() - start, 5s);
}

TEST(RunLoop, AdvanceUntilStopsAtTheFirstTimerAfterWhichThePredicateHolds) {
  TestMainLoop loop;
  const auto start = loop.now();
  int fired = 0;
  for (int s : {1, 2, 3, 4}) RunLoop::main().performAfterDelay(&fired, "n", std::chrono::seconds(s), [&] { ++fired; });
  EXPECT_TRUE(loop.advanceUntil([&] { return fired == 2; }, 10s));
  EXPECT_EQ(loop.now() - start, 2s);
  EXPECT_FALSE(loop.advanceUntil([&] { return fired == 9; }, 10s));
  EXPECT_EQ(fired, 4);
  // The failed call uses up its whole limit: 2 s already passed plus 10 s gives 12 s. The timers
  // at 3 s and 4 s fire on the way, which makes fired 4 and never 9.
  EXPECT_EQ(loop.now() - start, 12s);
}

// A loop always busy with due timers still serves posted tasks: they take turns.
TEST(RunLoop, DueTimersAndTasksTakeTurns) {
  TestMainLoop loop;
  std::string order;
  for (char c : std::string("ABC")) RunLoop::main().performAfterDelay(&order, "t", 0s, [&, c] { order += c; });
  RunLoop::main().postAsync([&] { order += '1'; });
  RunLoop::main().postAsync([&] { order += '2'; });
  loop.runUntilIdle();
  // All three timers are due at once and both tasks are queued. A timer goes first, then a task,
  // and so on: A, 1, B, 2, and C when no task is left.
  EXPECT_EQ(order, "A1B2C");
}

// The app's way: run() on its own thread until stop(); afterwards the loop is closed.
TEST(RunLoop, RunUntilStopThenClosed) {
  // Leaves the loop unbound, so that the new thread can become its main thread by calling run().
  RunLoop::main().reset();
  std::thread mainThread([] { RunLoop::main().run(); });
  bool ranOnMain = false;
  // From this (worker) thread, postSync waits for run() to serve it.
  std::atomic<bool> bound{false};
  while (!bound) {
    bound = RunLoop::main().postSync([&] { ranOnMain = RunLoop::main().isMainThread(); });
    if (!bound) std::this_thread::yield();  // run() has not bound its thread yet
  }
  EXPECT_TRUE(ranOnMain);
  bool afterStop = false;
  // Stopping from inside a task fixes the order: the next post is either still queued when the
  // loop stops or comes after the close, and must not run in either case.
  RunLoop::main().postAsync([] { RunLoop::main().stop(); });
  RunLoop::main().postAsync([&] { afterStop = true; });  // dropped at close
  mainThread.join();
  EXPECT_FALSE(afterStop);
  bool ran = false;
  EXPECT_FALSE(RunLoop::main().postSync([&] { ran = true; }));
  EXPECT_FALSE(ran);
  // A closed loop refuses work, so it is put back to its starting state for whatever test comes
  // next.
  RunLoop::main().reset();
}

}  // namespace
