#pragma once

#include <functional>
#include <memory>
#include <string>

namespace platform {

// A queue of tasks run on its own worker threads: serial (one thread, tasks in order) or the
// shared concurrent pool.
//
// Destruction stops taking tasks, runs those already queued, and joins the threads. It must not
// happen on one of the queue's own threads.
class DispatchQueue {
 public:
  using Task = std::function<void()>;

  // The shared concurrent background pool. Tasks may run in any order and at the same time.
  static DispatchQueue& global();

  // A serial queue: one worker thread runs the tasks one by one in the order they came.
  explicit DispatchQueue(std::string label);
  ~DispatchQueue();
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  const std::string& label() const;

  // Queues `task` and returns at once. Any thread.
  void async(Task task);

  // Runs `task` on the queue and returns once it has run. Called from one of the queue's own
  // threads it runs inline (waiting for itself would never end).
  void sync(Task task);

  // Whether the calling thread is one of this queue's workers.
  bool isCurrent() const;

 private:
  struct Core;
  DispatchQueue(std::string label, unsigned threads);
  std::unique_ptr<Core> core_;
};

}  // namespace platform
