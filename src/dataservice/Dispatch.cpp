#include "dataservice/Dispatch.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "dataservice/MainQueue.h"

namespace {

// A small fixed pool for store requests and cache reads.
class BackgroundPool {
 public:
  BackgroundPool() {
    for (int i = 0; i < 4; ++i) threads_.emplace_back([this] { run(); });
  }
  ~BackgroundPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
  }
  void post(std::function<void()> task) {
    {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    cv_.notify_one();
  }

 private:
  void run() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

BackgroundPool& pool() {
  static BackgroundPool instance;
  return instance;
}

}  // namespace

void Dispatch::toMain(std::function<void()> task) { MainQueue::shared().post(std::move(task)); }

void Dispatch::onMain(std::function<void()> task) {
  if (isMainThread()) {
    task();
  } else {
    toMain(std::move(task));
  }
}

void Dispatch::toBackground(std::function<void()> task) { pool().post(std::move(task)); }

bool Dispatch::isMainThread() { return MainQueue::shared().isMainThread(); }
