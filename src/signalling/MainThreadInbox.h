#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/MainThread.h"
#include "platform/Mutex.h"
#include "platform/RunLoop.h"

// What an inbox has seen: every item pushed, those dropped unseen, those waiting now.
struct InboxCounts {
  size_t arrived = 0;
  size_t dropped = 0;
  size_t waiting = 0;
};

// Items received on a session's thread on their way to the main thread. A room can send faster
// than the main thread shows what it sends; one main-loop task per item would queue without bound
// and delay every other task of the main thread behind them. Here at most `maxWaiting` items
// wait: an item past that drops the oldest one, whose kind the inbox tallies in a `Gap`, and
// the gap is handed over first, ahead of the items after it, so the receivers can mark where they
// skipped. The main thread takes at most `perTurn` items per turn of its run loop; the rest wait
// for a later turn, so whatever else was posted meanwhile runs in between.
//
// push() from any thread (in practice the session's own); the deliveries run on the main thread,
// in the order the items were pushed. The inbox is shared: a turn already posted holds it weakly,
// so nothing is delivered once its owner let it go. Items cross threads: they are values or
// records that nobody changes once pushed.
template <class Item, class Gap>
class MainThreadInbox : public std::enable_shared_from_this<MainThreadInbox<Item, Gap>> {
 public:
  struct Limits {
    size_t maxWaiting = 0;
    size_t perTurn = 0;
  };
  struct Delivery {
    // Counts a dropped item into the gap: called on the pushing thread under the inbox's lock,
    // so it only adds.
    std::function<void(Gap& gap, const Item& dropped)> tally;
    // Main thread: the items dropped since the last turn, ahead of the items after them.
    std::function<void(const Gap& gap)> skipped;
    // Main thread: one item.
    std::function<void(Item item)> item;
  };

  static std::shared_ptr<MainThreadInbox> make(Limits limits, Delivery delivery) {
    return std::shared_ptr<MainThreadInbox>(new MainThreadInbox(limits, std::move(delivery)));
  }
  MainThreadInbox(const MainThreadInbox&) = delete;
  MainThreadInbox& operator=(const MainThreadInbox&) = delete;

  void push(Item item) {
    bool postTurn = false;
    std::optional<Item> dropped;  // released outside the lock
    {
      platform::MutexLock lock(mutex_);
      ++counts_.arrived;
      waiting_.push_back(std::move(item));
      if (waiting_.size() > limits_.maxWaiting) {
        dropped.emplace(std::move(waiting_.front()));
        waiting_.pop_front();
        ++counts_.dropped;
        ++droppedSinceTurn_;
        if (delivery_.tally) delivery_.tally(gap_, *dropped);
      }
      counts_.waiting = waiting_.size();
      postTurn = !turnPosted_;
      turnPosted_ = true;
    }
    if (postTurn) postTurnTask();
  }

  [[nodiscard]] InboxCounts counts() const {
    platform::MutexLock lock(mutex_);
    return counts_;
  }

 private:
  MainThreadInbox(Limits limits, Delivery delivery) : limits_(limits), delivery_(std::move(delivery)) {}

  void postTurnTask() {
    platform::RunLoop::main().postAsync([weak = this->weak_from_this()] {
      if (const auto self = weak.lock()) self->deliverTurn();
    });
  }

  // One turn on the main thread: the gap first, then up to perTurn items.
  void deliverTurn() {
    KUV_ASSERT_MAIN_THREAD();
    Gap gap{};
    size_t droppedSinceTurn = 0;
    std::vector<Item> items;
    bool more = false;
    {
      platform::MutexLock lock(mutex_);
      gap = std::exchange(gap_, Gap{});
      droppedSinceTurn = std::exchange(droppedSinceTurn_, 0);
      while (!waiting_.empty() && items.size() < limits_.perTurn) {
        items.push_back(std::move(waiting_.front()));
        waiting_.pop_front();
      }
      counts_.waiting = waiting_.size();
      more = !waiting_.empty();
      turnPosted_ = more;
    }
    // The next turn goes behind whatever was posted meanwhile.
    if (more) postTurnTask();
    if (droppedSinceTurn > 0 && delivery_.skipped) delivery_.skipped(gap);
    for (auto& item : items) {
      if (delivery_.item) delivery_.item(std::move(item));
    }
  }

  const Limits limits_;
  const Delivery delivery_;
  mutable platform::Mutex mutex_;
  std::deque<Item> waiting_ GUARDED_BY(mutex_);
  Gap gap_ GUARDED_BY(mutex_){};
  size_t droppedSinceTurn_ GUARDED_BY(mutex_) = 0;
  InboxCounts counts_ GUARDED_BY(mutex_);
  bool turnPosted_ GUARDED_BY(mutex_) = false;
};
