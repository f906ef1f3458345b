/*
 * Passes tasks from any thread to the one that pumps them, first in, first out, with one mutex
 * over the queue and the main thread's id.
 */
#include "dataservice/MainQueue.h"

MainQueue& MainQueue::shared() {
  static MainQueue instance;
  return instance;
}

void MainQueue::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  cv_.notify_all();
}

// False on every thread until runUntil has been called; the latest caller counts.
bool MainQueue::isMainThread() const {
  std::lock_guard lock(mutex_);
  return mainId_ == std::this_thread::get_id();
}

bool MainQueue::runUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  {
    std::lock_guard lock(mutex_);
    mainId_ = std::this_thread::get_id();
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A waiting pump rechecks pred only after a task or at the deadline, so a change to its state
  // should come in a task or be followed by a post.
  while (!pred()) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // Queued tasks still run after the deadline; it only ends the wait on an empty queue.
      if (!cv_.wait_until(lock, deadline, [this] { return !tasks_.empty(); })) return pred();
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    // Runs without the lock, so a task may itself post.
    task();
  }
  return true;
}
