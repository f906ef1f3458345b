/*
 * Checks which thread counts as the main one: the process's first thread while no loop is bound,
 * otherwise the thread that created the TestMainLoop.
 */
#include "platform/MainThread.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/RunLoop.h"
#include "platform/TestMainLoop.h"

namespace {

bool onMainThreadFromAWorker() {
  // Starts as true, so a false result must have come from the worker.
  bool answer = true;
  std::thread worker([&] { answer = platform::onMainThread(); });
  worker.join();
  return answer;
}

TEST(MainThread, WithoutABoundLoopItIsTheProcessFirstThread) {
  // A loop left bound by another test would make the next checks meaningless.
  ASSERT_FALSE(platform::RunLoop::main().hasMainThread());
  EXPECT_TRUE(platform::onMainThread());  // gtest runs its tests on the first thread
  EXPECT_FALSE(onMainThreadFromAWorker());
}

TEST(MainThread, ItIsTheThreadTheLoopIsBoundTo) {
  {
    platform::TestMainLoop loop;
    EXPECT_TRUE(platform::onMainThread());
    EXPECT_FALSE(onMainThreadFromAWorker());
  }
  // A loop bound on a worker makes that worker the main thread, and this one not.
  bool workerIsMain = false;
  bool testThreadIsMain = true;
  std::thread worker([&] {
    platform::TestMainLoop loop;
    workerIsMain = platform::onMainThread();
    // Asks from another thread while the worker's loop is still bound, as the loop ends with the
    // worker.
    std::thread probe([&] { testThreadIsMain = platform::onMainThread(); });
    probe.join();
  });
  worker.join();
  EXPECT_TRUE(workerIsMain);
  EXPECT_FALSE(testThreadIsMain);
  EXPECT_TRUE(platform::onMainThread()) << "the loop was reset: the first thread again";
}

TEST(MainThreadDeathTest, AnAssertionOffTheMainThreadStopsTheProcessNamingThePlace) {
  // This style runs the executable again for the death test instead of only forking, which matters
  // when threads are involved.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  KUV_ASSERT_MAIN_THREAD();  // passes here
  EXPECT_DEATH(
      {
        std::thread worker([] { platform::assertMainThread("View::setAlpha"); });
        worker.join();
      },
      "View::setAlpha called off the main thread");
}

}  // namespace
