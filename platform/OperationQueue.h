#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Operation.h"

namespace platform {

// Runs operations on worker threads, at most maxConcurrentOperationCount() at once, in the
// order they were added. Each running operation has a thread of its own; threads are made as
// the width needs them and kept until the queue goes. An operation that a completion adds
// runs on the completion's thread once the completion has returned (a chain of operations,
// each adding the next as it ends, wakes no other thread): a completion must not wait for an
// operation it adds.
//
// The width may change at any time from any thread. Operations already running go on when it
// shrinks; waiting ones start as soon as the running count is below the width, so a wider
// queue starts waiting operations at once.
//
// Destruction cancels every operation (waiting ones never run; running ones see the flag),
// waits for the running ones and for every completion, and joins the threads. It must not
// happen on one of the queue's own threads.
class OperationQueue {
 public:
  static constexpr int kUnlimited = -1;

  explicit OperationQueue(int maxConcurrentOperationCount = kUnlimited);
  ~OperationQueue();
  OperationQueue(const OperationQueue&) = delete;
  OperationQueue& operator=(const OperationQueue&) = delete;

  // Adds an operation; one that was already added to a queue is ignored.
  void addOperation(std::shared_ptr<Operation> operation);
  std::shared_ptr<Operation> addOperation(std::function<void()> block);

  // A width below 1 means no limit.
  void setMaxConcurrentOperationCount(int width);
  int maxConcurrentOperationCount() const;

  // The operations the queue holds, started or not, in the order they were added; an operation
  // leaves when its main() has returned or when it was cancelled before it started.
  int operationCount() const;
  std::vector<std::shared_ptr<Operation>> operations() const;

  void cancelAllOperations();

  // Blocks until the queue holds no operation and every completion has run.
  void waitUntilAllOperationsAreFinished();

 private:
  std::shared_ptr<detail::OperationQueueCore> core_;
};

}  // namespace platform
