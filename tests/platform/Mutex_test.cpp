/*
 * Four threads raise a guarded counter while the test thread waits on a condition variable until
 * it has reached the total.
 */
#include "platform/Mutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

class Counter {
 public:
  void add() {
    platform::MutexLock lock(mutex_);
    ++count_;
    cv_.notify_all();
  }
  int waitAtLeast(int n) {
    platform::MutexLock lock(mutex_);
    // The condition is evaluated with the mutex held; REQUIRES tells Clang's thread safety
    // analysis so, which cannot see it through the lambda.
    lock.wait(cv_, [&]() REQUIRES(mutex_) { return count_ >= n; });
    return count_;
  }

 private:
  platform::Mutex mutex_;
  std::condition_variable cv_;
  int count_ GUARDED_BY(mutex_) = 0;
};

TEST(Mutex, GuardsAFieldAcrossThreadsAndWakesAWaiter) {
  Counter counter;
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) counter.add();
    });
  }
  // Exactly 4000, since 4 threads add 1000 each; a lost update would leave this waiting forever.
  EXPECT_EQ(counter.waitAtLeast(4000), 4000);
  for (auto& w : workers) w.join();
}

}  // namespace
