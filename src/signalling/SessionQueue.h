#pragma once

#include <functional>
#include <memory>
#include <string>
#include <thread>

// A serial queue with one worker thread (named after the label) that the owner always joins: tasks run one at a time
// in the order they came, and the thread sleeps on a condition until there is work.
//
// Threads: async() from any thread. close() from any thread: it stops taking tasks, drops the
// tasks not yet started and, from any thread but the worker itself, returns only once the
// worker has ended. Called on the worker (a task that ends its own session), it cannot wait for
// itself: the worker ends after the current task, and the owner's next close() or the
// destructor joins it. A destructor that runs on the worker itself (the last owner let go inside
// a task) hands the join to the shared background pool.
class SessionQueue {
 public:
  using Task = std::function<void()>;

  explicit SessionQueue(std::string label);
  ~SessionQueue();
  SessionQueue(const SessionQueue&) = delete;
  SessionQueue& operator=(const SessionQueue&) = delete;

  // Queues `task`; false (and the task dropped) once the queue is closed. The worker starts
  // with the first task.
  bool async(Task task);
  void close();
  // Stops taking tasks and drops those not yet started, without waiting for the worker: for a
  // thread the worker may itself be waiting for. close() or the destructor joins it later.
  void stop();
  // Returns once every task queued before the call has run (or been dropped by close()). Not
  // from the worker itself, which would wait for itself: it then returns at once.
  void drain();
  // Whether the calling thread is this queue's worker.
  bool isCurrent() const;
  // Whether the worker thread exists and has not been joined.
  bool hasThread() const;

 private:
  struct Core;
  const std::shared_ptr<Core> core_;
};
