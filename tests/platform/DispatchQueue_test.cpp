/*
 * Checks the order, threading and shutdown of DispatchQueue with tasks that record what they saw.
 * Serial queues are flushed with sync or by destruction before the records are read, while the
 * global pool is tested by two tasks that wait for each other.
 */
#include "platform/DispatchQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::DispatchQueue;

namespace {

TEST(DispatchQueue, SerialRunsInOrderOnOneThreadOfItsOwn) {
  DispatchQueue q("KuvTcpNetQueue");
  EXPECT_EQ(q.label(), "KuvTcpNetQueue");
  // These need no lock: one queue thread writes them, and the sync below finishes those writes
  // before the test reads them.
  std::vector<int> order;
  std::vector<std::thread::id> threads;
  bool currentInside = false;
  for (int i = 0; i < 100; ++i)
    q.async([&, i] {
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
      currentInside = q.isCurrent();
    });
  q.sync([] {});  // everything before it has run
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  EXPECT_TRUE(std::all_of(threads.begin(), threads.end(), [&](auto id) { return id == threads[0]; }));
  EXPECT_NE(threads[0], std::this_thread::get_id());
  EXPECT_TRUE(currentInside);
  EXPECT_FALSE(q.isCurrent());
}

// A nested sync that queued its task and waited would deadlock, as the queue's only thread would
// be waiting for itself.
TEST(DispatchQueue, SyncFromInsideTheQueueRunsInline) {
  DispatchQueue q("serial");
  std::vector<int> trace;
  q.sync([&] {
    trace.push_back(1);
    q.sync([&] { trace.push_back(2); });
    trace.push_back(3);
  });
  EXPECT_EQ(trace, (std::vector<int>{1, 2, 3}));
}

TEST(DispatchQueue, DestructionRunsWhatWasQueuedThenJoins) {
  std::atomic<int> ran{0};
  {
    DispatchQueue q("drain");
    for (int i = 0; i < 50; ++i) q.async([&] { ++ran; });
  }
  EXPECT_EQ(ran.load(), 50);
}

TEST(DispatchQueue, GlobalPoolRunsTasksAtTheSameTime) {
  // Two tasks that each wait for the other to have started: only a concurrent pool gets both
  // through (a serial one would time out).
  std::mutex m;
  std::condition_variable cv;
  int started = 0;
  int metTheOther = 0;
  for (int i = 0; i < 2; ++i)
    DispatchQueue::global().async([&] {
      std::unique_lock lk(m);
      ++started;
      cv.notify_all();
      // Waiting releases the mutex, which lets the second task in to raise the count to 2.
      if (cv.wait_for(lk, 20s, [&] { return started == 2; })) ++metTheOther;
      // Wakes the test thread, whose condition depends on the counter just changed.
      cv.notify_all();
    });
  std::unique_lock lk(m);
  ASSERT_TRUE(cv.wait_for(lk, 30s, [&] { return metTheOther == 2; }));
}

}  // namespace
