/*
 * Tests a first-in, first-out queue that owns its items through unique_ptr and may be used from
 * several threads. Item keeps a live count, which shows whether popping, clearing, refusing and
 * destroying the queue each free what they should. PopHead never waits: it returns null when the
 * queue is empty.
 */
#include "foundation/CSafeQuence.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Counts live instances, so the tests see who destroys what.
struct Item {
  explicit Item(int v) : value(v) { ++live; }
  ~Item() { --live; }
  int value;
  static inline std::atomic<int> live{0};
};

TEST(CSafeQuenceTest, FirstInFirstOut) {
  CSafeQuence<Item> q;
  EXPECT_EQ(q.PopHead(), nullptr);
  for (int i = 0; i < 20; ++i) q.PushTail(std::make_unique<Item>(i));  // more than the spare nodes
  EXPECT_EQ(q.GetCount(), 20);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(q.PopHead()->value, i);
  // Pushing again while ten items remain checks the order after popped places are free for reuse.
  for (int i = 20; i < 25; ++i) q.PushTail(std::make_unique<Item>(i));
  for (int i = 10; i < 25; ++i) EXPECT_EQ(q.PopHead()->value, i);
  EXPECT_EQ(q.PopHead(), nullptr);
  EXPECT_EQ(q.GetCount(), 0);
  EXPECT_EQ(Item::live, 0);
}

TEST(CSafeQuenceTest, ClearAllAndDestructionDestroyTheItems) {
  {
    CSafeQuence<Item> q;
    for (int i = 0; i < 8; ++i) q.PushTail(std::make_unique<Item>(i));
    q.ClearAll();
    EXPECT_EQ(Item::live, 0);
    EXPECT_EQ(q.GetCount(), 0);
    q.PushTail(std::make_unique<Item>(99));
    EXPECT_EQ(q.PopHead()->value, 99);
    for (int i = 0; i < 8; ++i) q.PushTail(std::make_unique<Item>(i));
    // These eight are left in place so that the queue's destructor has to free them.
    EXPECT_EQ(Item::live, 8);
  }
  EXPECT_EQ(Item::live, 0);
}

TEST(CSafeQuenceTest, BoundedPushTestsAndAppendsTogether) {
  CSafeQuence<Item> q;
  EXPECT_TRUE(q.PushTailIfFewer(std::make_unique<Item>(1), 2));
  EXPECT_TRUE(q.PushTailIfFewer(std::make_unique<Item>(2), 2));
  EXPECT_FALSE(q.PushTailIfFewer(std::make_unique<Item>(3), 2));
  EXPECT_EQ(q.GetCount(), 2);
  // The refused item is destroyed rather than kept, so two remain alive.
  EXPECT_EQ(Item::live, 2);
}

TEST(CSafeQuenceTest, ProducersAndConsumersOnManyThreads) {
  CSafeQuence<Item> q;
  constexpr int kPerThread = 5000;
  std::atomic<long> sum{0};
  std::atomic<int> taken{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) q.PushTail(std::make_unique<Item>(t * kPerThread + i));
    });
    threads.emplace_back([&] {
      // The loop ends once 15000 items are taken in all, so a lost item shows as a hang.
      while (taken < 3 * kPerThread) {
        if (auto item = q.PopHead()) {
          sum += item->value;
          ++taken;
        } else {
          std::this_thread::yield();
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  const long n = 3 * kPerThread;
  // The values are 0 to 14999, each pushed once, and add up to 112492500.
  EXPECT_EQ(sum, n * (n - 1) / 2);
  EXPECT_EQ(Item::live, 0);
}

}  // namespace
