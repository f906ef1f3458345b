#include "platform/DispatchQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Mutex.h"
#include "platform/RunLoop.h"

namespace platform {

namespace {
thread_local const void* tCurrentQueue = nullptr;
}  // namespace

struct DispatchQueue::Core {
  std::string label;
  Mutex m;
  std::condition_variable cv;
  std::deque<Task> tasks GUARDED_BY(m);
  bool stopping GUARDED_BY(m) = false;
  std::vector<std::thread> threads;  // started by the constructor, joined by the destructor

  void work() {
    tCurrentQueue = this;
    for (;;) {
      Task task;
      {
        MutexLock lk(m);
        lk.wait(cv, [&]() REQUIRES(m) { return stopping || !tasks.empty(); });
        if (tasks.empty()) return;  // stopping, and everything queued has run
        task = std::move(tasks.front());
        tasks.pop_front();
      }
      task();  // its captures go with it, before the lock is taken again
    }
  }
};

DispatchQueue& DispatchQueue::global() {
  // The main loop is constructed first so that it is destroyed after the pool, whose last tasks
  // may still post to it.
  RunLoop::main();
  static DispatchQueue pool("platform.global", std::clamp(std::thread::hardware_concurrency(), 4u, 16u));
  return pool;
}

DispatchQueue::DispatchQueue(std::string label) : DispatchQueue(std::move(label), 1) {}

DispatchQueue::DispatchQueue(std::string label, unsigned threads) : core_(std::make_unique<Core>()) {
  core_->label = std::move(label);
  for (unsigned i = 0; i < threads; ++i) core_->threads.emplace_back([core = core_.get()] { core->work(); });
}

DispatchQueue::~DispatchQueue() {
  {
    MutexLock lk(core_->m);
    core_->stopping = true;
  }
  core_->cv.notify_all();
  for (auto& t : core_->threads) t.join();
}

const std::string& DispatchQueue::label() const { return core_->label; }

bool DispatchQueue::isCurrent() const { return tCurrentQueue == core_.get(); }

void DispatchQueue::async(Task task) {
  if (!task) return;
  {
    MutexLock lk(core_->m);
    core_->tasks.push_back(std::move(task));
  }
  core_->cv.notify_one();
}

void DispatchQueue::sync(Task task) {
  if (!task) return;
  if (isCurrent()) {
    task();
    return;
  }
  Mutex m;
  std::condition_variable cv;
  bool done = false;  // under m
  async([&] {
    task();
    MutexLock lk(m);
    done = true;
    cv.notify_one();
  });
  MutexLock lk(m);
  lk.wait(cv, [&] { return done; });
}

}  // namespace platform
