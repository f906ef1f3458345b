#include "signalling/SessionQueue.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/DispatchQueue.h"
#include "platform/Mutex.h"

namespace {
thread_local const void* tCurrentCore = nullptr;
}  // namespace

struct SessionQueue::Core {
  explicit Core(std::string l) : label(std::move(l)) {}

  const std::string label;
  platform::Mutex mutex;
  std::condition_variable wake;
  std::deque<Task> tasks GUARDED_BY(mutex);
  bool closed GUARDED_BY(mutex) = false;
  std::thread worker GUARDED_BY(mutex);

  // The worker's loop; `self` keeps the core alive while the thread runs.
  static void run(std::shared_ptr<Core> self) {
    tCurrentCore = self.get();
    pthread_setname_np(pthread_self(), self->label.substr(0, 15).c_str());
    for (;;) {
      Task task;
      {
        platform::MutexLock lock(self->mutex);
        lock.wait(self->wake, [&]() REQUIRES(self->mutex) { return self->closed || !self->tasks.empty(); });
        if (self->closed) break;
        task = std::move(self->tasks.front());
        self->tasks.pop_front();
      }
      task();
      task = nullptr;  // captures go before the lock is taken again
    }
    tCurrentCore = nullptr;
  }
};

SessionQueue::SessionQueue(std::string label) : core_(std::make_shared<Core>(std::move(label))) {}

SessionQueue::~SessionQueue() {
  close();
  std::thread worker;
  {
    platform::MutexLock lock(core_->mutex);
    worker = std::move(core_->worker);
  }
  if (!worker.joinable()) return;
  if (!isCurrent()) {
    worker.join();
    return;
  }
  // Destroyed by its own task: the thread ends when this task returns; the pool joins it.
  // Moved into the task, so that the pool holds the only reference.
  auto pending = std::make_shared<std::thread>(std::move(worker));
  platform::DispatchQueue::global().async([pending = std::move(pending)] { pending->join(); });
}

bool SessionQueue::async(Task task) {
  if (!task) return false;
  {
    platform::MutexLock lock(core_->mutex);
    if (core_->closed) return false;
    core_->tasks.push_back(std::move(task));
    if (!core_->worker.joinable()) core_->worker = std::thread(&Core::run, core_);
  }
  core_->wake.notify_one();
  return true;
}

void SessionQueue::close() {
  std::deque<Task> dropped;  // destroyed outside the lock
  std::thread worker;
  {
    platform::MutexLock lock(core_->mutex);
    core_->closed = true;
    dropped.swap(core_->tasks);
    if (!isCurrent()) worker = std::move(core_->worker);
  }
  core_->wake.notify_all();
  if (worker.joinable()) worker.join();
}

void SessionQueue::stop() {
  std::deque<Task> dropped;  // destroyed outside the lock
  {
    platform::MutexLock lock(core_->mutex);
    core_->closed = true;
    dropped.swap(core_->tasks);
  }
  core_->wake.notify_all();
}

void SessionQueue::drain() {
  if (isCurrent()) return;
  struct Barrier {
    platform::Mutex mutex;
    std::condition_variable cv;
    bool passed GUARDED_BY(mutex) = false;
  };
  auto barrier = std::make_shared<Barrier>();
  // A barrier dropped unrun (the queue closed) releases the waiter as well.
  auto release = std::shared_ptr<void>(nullptr, [barrier](void*) {
    platform::MutexLock lock(barrier->mutex);
    barrier->passed = true;
    barrier->cv.notify_all();
  });
  if (!async([release = std::move(release)] { (void)release; })) return;
  platform::MutexLock lock(barrier->mutex);
  lock.wait(barrier->cv, [&]() REQUIRES(barrier->mutex) { return barrier->passed; });
}

bool SessionQueue::isCurrent() const { return tCurrentCore == core_.get(); }

bool SessionQueue::hasThread() const {
  platform::MutexLock lock(core_->mutex);
  return core_->worker.joinable();
}
