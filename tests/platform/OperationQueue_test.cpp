#include "platform/OperationQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using platform::Operation;
using platform::OperationQueue;

namespace {

// Shared by the gated operations of one test: counters, the width in force, and a release
// switch per operation that the test flips.
struct Board {
  std::mutex m;
  std::condition_variable cv;
  int width = 0;
  int started = 0, finished = 0, running = 0, peak = 0, overWidth = 0;
  std::vector<int> startOrder;
  std::vector<bool> released;

  // Waits (bounded, so a broken queue fails instead of hanging) until `pred` holds.
  template <class Pred>
  bool waitFor(Pred pred) {
    std::unique_lock lk(m);
    return cv.wait_for(lk, 20s, pred);
  }
  // Which operations have started (concurrent ones record their start in any order).
  std::vector<int> startedSet() {
    std::lock_guard lk(m);
    std::vector<int> s = startOrder;
    std::sort(s.begin(), s.end());
    return s;
  }
  void release(int index) {
    std::lock_guard lk(m);
    released.at(index) = true;
    cv.notify_all();
  }
};

class GatedOperation : public Operation {
 public:
  GatedOperation(Board& board, int index) : board_(board), index_(index) {}

 protected:
  void main() override {
    std::unique_lock lk(board_.m);
    ++board_.started;
    ++board_.running;
    board_.peak = std::max(board_.peak, board_.running);
    if (board_.running > board_.width) ++board_.overWidth;
    board_.startOrder.push_back(index_);
    board_.cv.notify_all();
    // The cancel flag comes with no wake-up of ours: look at it every millisecond.
    while (!board_.released[index_] && !isCancelled()) board_.cv.wait_for(lk, 1ms);
    --board_.running;
    ++board_.finished;
    board_.cv.notify_all();
  }

 private:
  Board& board_;
  int index_;
};

std::vector<int> firstN(int n) {
  std::vector<int> v(n);
  for (int i = 0; i < n; ++i) v[i] = i;
  return v;
}

// The queue's width and the board's record of it change together; when shrinking, the queue
// first, so that an operation started under the old width is never judged by the new one.
void setWidth(OperationQueue& q, Board& b, int width) {
  if (width < q.maxConcurrentOperationCount()) q.setMaxConcurrentOperationCount(width);
  {
    std::lock_guard lk(b.m);
    b.width = width;
  }
  q.setMaxConcurrentOperationCount(width);
}

TEST(OperationQueue, NeverRunsMoreThanItsWidthWhileTheWidthChanges) {
  constexpr int kOps = 20;
  Board b;
  b.released.assign(kOps, false);
  OperationQueue q(1);
  setWidth(q, b, 8);  // Wi-Fi
  for (int i = 0; i < kOps; ++i) q.addOperation(std::make_shared<GatedOperation>(b, i));

  ASSERT_TRUE(b.waitFor([&] { return b.started == 8; }));
  EXPECT_EQ(b.startedSet(), firstN(8));  // oldest first
  EXPECT_EQ(q.operationCount(), kOps);   // held, started or not
  EXPECT_EQ(q.operations().size(), static_cast<size_t>(kOps));

  setWidth(q, b, 4);  // mobile: the eight running go on
  for (int i = 0; i < 5; ++i) b.release(i);
  // 3 left running, so exactly one more may start.
  ASSERT_TRUE(b.waitFor([&] { return b.finished == 5 && b.started == 9; }));
  EXPECT_EQ(b.startedSet(), firstN(9));
  EXPECT_EQ(q.operationCount(), kOps - 5);

  setWidth(q, b, 10);  // not reachable: waiting operations start at once
  ASSERT_TRUE(b.waitFor([&] { return b.started == 15; }));
  EXPECT_EQ(b.startedSet(), firstN(15));
  EXPECT_EQ(q.operationCount(), kOps - 5);

  for (int i = 5; i < kOps; ++i) b.release(i);
  q.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(q.operationCount(), 0);
  std::lock_guard lk(b.m);
  EXPECT_EQ(b.finished, kOps);
  EXPECT_EQ(b.overWidth, 0);
  EXPECT_EQ(b.peak, 10);
}

TEST(OperationQueue, CancelBeforeStartNeverRunsAndLeavesAtOnce) {
  Board b;
  b.released.assign(1, false);
  b.width = 1;
  OperationQueue q(1);
  q.addOperation(std::make_shared<GatedOperation>(b, 0));
  ASSERT_TRUE(b.waitFor([&] { return b.started == 1; }));

  bool mainRan = false;
  std::thread::id completionThread;
  bool completed = false;
  auto waiting = std::make_shared<platform::BlockOperation>([&] { mainRan = true; });
  waiting->setCompletion([&] {
    std::lock_guard lk(b.m);
    completed = true;
    completionThread = std::this_thread::get_id();
    b.cv.notify_all();
  });
  q.addOperation(waiting);
  EXPECT_EQ(q.operationCount(), 2);
  waiting->cancel();
  EXPECT_TRUE(waiting->isCancelled());
  EXPECT_EQ(q.operationCount(), 1);  // it no longer holds a slot
  ASSERT_TRUE(b.waitFor([&] { return completed; }));
  EXPECT_NE(completionThread, std::this_thread::get_id());  // never inline in cancel()
  EXPECT_TRUE(waiting->isFinished());

  b.release(0);
  q.waitUntilAllOperationsAreFinished();
  EXPECT_FALSE(mainRan);
  EXPECT_EQ(b.finished, 1);
}

TEST(OperationQueue, AnOperationAddedCancelledNeverRuns) {
  OperationQueue q(2);
  bool ran = false;
  auto op = std::make_shared<platform::BlockOperation>([&] { ran = true; });
  op->cancel();
  q.addOperation(op);
  q.waitUntilAllOperationsAreFinished();
  EXPECT_FALSE(ran);
  EXPECT_TRUE(op->isFinished());
}

TEST(OperationQueue, RunningOperationSeesTheCancelledFlag) {
  Board b;
  b.released.assign(1, false);  // never released: only a cancel ends it
  b.width = 1;
  OperationQueue q(1);
  auto op = std::make_shared<GatedOperation>(b, 0);
  q.addOperation(op);
  ASSERT_TRUE(b.waitFor([&] { return b.started == 1; }));
  EXPECT_TRUE(op->isExecuting());
  op->cancel();
  q.waitUntilAllOperationsAreFinished();
  EXPECT_TRUE(op->isFinished());
  EXPECT_EQ(b.finished, 1);
}

TEST(OperationQueue, EachRunningOperationHasItsOwnThread) {
  OperationQueue q(3);
  std::mutex m;
  std::condition_variable cv;
  std::vector<std::thread::id> ids;
  for (int i = 0; i < 3; ++i)
    q.addOperation([&] {
      std::unique_lock lk(m);
      ids.push_back(std::this_thread::get_id());
      cv.notify_all();
      cv.wait_for(lk, 20s, [&] { return ids.size() == 3; });  // all three at once
    });
  q.waitUntilAllOperationsAreFinished();
  ASSERT_EQ(ids.size(), 3u);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
  EXPECT_EQ(std::count(ids.begin(), ids.end(), std::this_thread::get_id()), 0);
}

// A request pipeline starts the next request from the completion of the last one: the thread
// that ends one link runs the next, and only what it cannot take wakes another worker.
TEST(OperationQueue, OperationsAddedByACompletionRunOnItsThreadFirst) {
  OperationQueue q(2);
  std::mutex m;
  std::thread::id completedOn;
  std::vector<std::thread::id> ranOn;
  auto record = [&] {
    std::lock_guard lk(m);
    ranOn.push_back(std::this_thread::get_id());
  };
  auto first = std::make_shared<platform::BlockOperation>([] {});
  first->setCompletion([&] {
    {
      std::lock_guard lk(m);
      completedOn = std::this_thread::get_id();
    }
    // Two links: the first stays on this thread, the second needs another worker.
    q.addOperation(record);
    q.addOperation(record);
  });
  q.addOperation(first);
  ASSERT_TRUE([&] {
    for (auto until = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < until;) {
      {
        std::lock_guard lk(m);
        if (ranOn.size() == 2) return true;
      }
      std::this_thread::sleep_for(1ms);
    }
    return false;
  }());
  q.waitUntilAllOperationsAreFinished();
  std::lock_guard lk(m);
  EXPECT_EQ(std::count(ranOn.begin(), ranOn.end(), completedOn), 1);
  EXPECT_NE(ranOn[0], ranOn[1]);
}

// A chain of a hundred links, each added by the completion of the one before, runs on one thread.
TEST(OperationQueue, AChainOfCompletionsKeepsOneThread) {
  OperationQueue q(4);
  std::mutex m;
  std::vector<std::thread::id> ranOn;
  std::function<void(int)> link = [&](int left) {
    auto op = std::make_shared<platform::BlockOperation>([&] {
      std::lock_guard lk(m);
      ranOn.push_back(std::this_thread::get_id());
    });
    if (left > 1) op->setCompletion([&link, left] { link(left - 1); });
    q.addOperation(op);
  };
  link(100);
  for (int waited = 0; waited < 20000; ++waited) {
    {
      std::lock_guard lk(m);
      if (ranOn.size() == 100) break;
    }
    std::this_thread::sleep_for(1ms);
  }
  q.waitUntilAllOperationsAreFinished();
  std::lock_guard lk(m);
  ASSERT_EQ(ranOn.size(), 100u);
  EXPECT_EQ(std::count(ranOn.begin(), ranOn.end(), ranOn.front()), 100);
}

TEST(OperationQueue, DestructionCancelsWaitsAndJoins) {
  Board b;
  b.released.assign(1, false);  // the running one ends only through the cancel flag
  b.width = 1;
  bool waitingRan = false, waitingCompleted = false;
  auto running = std::make_shared<GatedOperation>(b, 0);
  auto waiting = std::make_shared<platform::BlockOperation>([&] { waitingRan = true; });
  waiting->setCompletion([&] { waitingCompleted = true; });
  {
    OperationQueue q(1);
    q.addOperation(running);
    q.addOperation(waiting);
    ASSERT_TRUE(b.waitFor([&] { return b.started == 1; }));
  }  // ~OperationQueue
  EXPECT_TRUE(running->isCancelled());
  EXPECT_TRUE(running->isFinished());
  EXPECT_FALSE(waitingRan);
  EXPECT_TRUE(waitingCompleted);
}

}  // namespace
