#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/Mutex.h"

namespace platform {

class OperationQueue;
namespace detail {
struct OperationQueueCore;
}

// One unit of work for an OperationQueue. Subclasses put the work in main(), which runs on a
// worker thread of the queue and should poll isCancelled() at the points where it can stop.
//
// An operation that is cancelled before it starts never runs main(): the queue lets it go at
// once (it no longer counts in operationCount()). Either way the completion, if set, runs
// exactly once on a worker thread after the operation has left the queue.
class Operation {
 public:
  Operation();
  virtual ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

  // Any thread. A waiting operation leaves its queue; a running one only sees the flag.
  void cancel();

  bool isCancelled() const { return cancelled_.load(); }
  bool isExecuting() const { return state_.load() == State::Executing; }
  bool isFinished() const { return state_.load() == State::Finished; }

  // Set before the operation is added to a queue.
  void setCompletion(std::function<void()> completion) { completion_ = std::move(completion); }

 protected:
  virtual void main() = 0;

 private:
  friend class OperationQueue;
  friend struct detail::OperationQueueCore;
  enum class State { Ready, Waiting, Executing, Finished };

  std::atomic<bool> cancelled_{false};
  std::atomic<State> state_{State::Ready};
  std::function<void()> completion_;
  Mutex queueMutex_;
  std::weak_ptr<detail::OperationQueueCore> queue_ GUARDED_BY(queueMutex_);  // the queue it was added to
};

// An operation made from a function.
class BlockOperation : public Operation {
 public:
  explicit BlockOperation(std::function<void()> block) : block_(std::move(block)) {}

 protected:
  void main() override {
    if (block_) block_();
  }

 private:
  std::function<void()> block_;
};

}  // namespace platform
