#include "platform/OperationQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <thread>

#include "platform/Mutex.h"

namespace platform {

namespace detail {

struct OperationQueueCore {
  struct Worker {
    std::thread thread;
    std::condition_variable wake;
    std::shared_ptr<Operation> job;
    bool skip = false;  // the job was cancelled before it started: only its completion runs
  };

  Mutex m;
  std::condition_variable settled;  // the queue became empty with no completion left
  int width GUARDED_BY(m) = OperationQueue::kUnlimited;
  bool closing GUARDED_BY(m) = false;   // the queue is being destroyed: whatever comes in is cancelled
  bool stopping GUARDED_BY(m) = false;  // workers end
  std::deque<std::shared_ptr<Operation>> waiting GUARDED_BY(m);
  std::vector<std::shared_ptr<Operation>> executing GUARDED_BY(m);  // in start order
  int busy GUARDED_BY(m) = 0;  // workers holding a job, from hand-over to the end of the completion
  std::vector<std::unique_ptr<Worker>> workers GUARDED_BY(m);
  std::vector<Worker*> idle GUARDED_BY(m);

  // The worker of this thread while it runs a completion, and its queue. An operation that
  // completion adds goes to that worker, which runs it once the completion returns: a chain
  // of operations (each starting the next as it ends) keeps one thread instead of waking
  // another for every link.
  struct Completing {
    OperationQueueCore* core;
    Worker* worker;
  };
  static inline thread_local Completing completingHere{nullptr, nullptr};

  [[nodiscard]] bool hasRoomLocked() const REQUIRES(m) {
    return width < 1 || static_cast<int>(executing.size()) < width;
  }

  // Starts waiting operations while the width allows.
  void pumpLocked() REQUIRES(m) {
    while (!waiting.empty() && (hasRoomLocked() || waiting.front()->isCancelled())) {
      std::shared_ptr<Operation> op = std::move(waiting.front());
      waiting.pop_front();
      const bool skip = op->isCancelled();
      if (!skip) {
        op->state_.store(Operation::State::Executing);
        executing.push_back(op);
      }
      handOverLocked(std::move(op), skip);
    }
  }

  void handOverLocked(std::shared_ptr<Operation> op, bool skip) REQUIRES(m) {
    Worker* w;
    if (completingHere.core == this && !completingHere.worker->job) {
      w = completingHere.worker;
    } else if (!idle.empty()) {
      w = idle.back();
      idle.pop_back();
    } else {
      workers.push_back(std::make_unique<Worker>());
      w = workers.back().get();
      w->thread = std::thread([this, w] { work(*w); });
    }
    ++busy;
    w->job = std::move(op);
    w->skip = skip;
    w->wake.notify_one();
  }

  void work(Worker& w) {
    MutexLock lk(m);
    for (;;) {
      lk.wait(w.wake, [&]() REQUIRES(m) { return w.job || stopping; });
      if (!w.job) return;
      std::shared_ptr<Operation> op = std::move(w.job);
      const bool skip = w.skip;
      lk.unlock();
      // A cancel that came after the hand-over is still "before start".
      if (!skip && !op->isCancelled()) op->main();
      lk.lock();
      if (!skip) executing.erase(std::find(executing.begin(), executing.end(), op));
      op->state_.store(Operation::State::Finished);
      std::function<void()> completion = std::move(op->completion_);
      pumpLocked();  // the slot is free before the completion runs
      lk.unlock();
      completingHere = {this, &w};
      if (completion) completion();
      completingHere = {};
      completion = nullptr;
      op.reset();
      lk.lock();
      --busy;
      if (!w.job) idle.push_back(&w);  // a job handed over during the completion runs next
      if (waiting.empty() && busy == 0) settled.notify_all();
    }
  }

  void cancelWaiting(Operation& operation) {
    MutexLock lk(m);
    auto it = std::find_if(waiting.begin(), waiting.end(), [&](const auto& op) { return op.get() == &operation; });
    if (it == waiting.end()) return;
    std::shared_ptr<Operation> op = std::move(*it);
    waiting.erase(it);
    handOverLocked(std::move(op), true);
  }
};

void cancelWaitingOperation(OperationQueueCore& queue, Operation& operation) { queue.cancelWaiting(operation); }

}  // namespace detail

OperationQueue::OperationQueue(int maxConcurrentOperationCount)
    : core_(std::make_shared<detail::OperationQueueCore>()) {
  MutexLock lk(core_->m);
  core_->width = maxConcurrentOperationCount;
}

OperationQueue::~OperationQueue() {
  detail::OperationQueueCore& core = *core_;
  MutexLock lk(core.m);
  core.closing = true;
  for (auto& op : core.waiting) op->cancelled_.store(true);
  for (auto& op : core.executing) op->cancelled_.store(true);
  core.pumpLocked();  // every waiting operation is cancelled now: they all leave
  lk.wait(core.settled, [&]() REQUIRES(core.m) { return core.waiting.empty() && core.busy == 0; });
  core.stopping = true;
  for (auto& w : core.workers) w->wake.notify_one();
  // Joined without the lock, which the ending workers take once more.
  auto workers = std::move(core.workers);
  lk.unlock();
  for (auto& w : workers) w->thread.join();
}

void OperationQueue::addOperation(std::shared_ptr<Operation> operation) {
  if (!operation) return;
  {
    MutexLock g(operation->queueMutex_);
    if (operation->state_.load() != Operation::State::Ready) return;
    operation->queue_ = core_;
    operation->state_.store(Operation::State::Waiting);
  }
  MutexLock lk(core_->m);
  if (core_->closing) operation->cancelled_.store(true);
  core_->waiting.push_back(std::move(operation));
  core_->pumpLocked();
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> block) {
  auto op = std::make_shared<BlockOperation>(std::move(block));
  addOperation(op);
  return op;
}

void OperationQueue::setMaxConcurrentOperationCount(int width) {
  MutexLock lk(core_->m);
  core_->width = width;
  core_->pumpLocked();
}

int OperationQueue::maxConcurrentOperationCount() const {
  MutexLock lk(core_->m);
  return core_->width;
}

int OperationQueue::operationCount() const {
  MutexLock lk(core_->m);
  return static_cast<int>(core_->waiting.size() + core_->executing.size());
}

std::vector<std::shared_ptr<Operation>> OperationQueue::operations() const {
  MutexLock lk(core_->m);
  std::vector<std::shared_ptr<Operation>> all(core_->executing.begin(), core_->executing.end());
  all.insert(all.end(), core_->waiting.begin(), core_->waiting.end());
  return all;
}

void OperationQueue::cancelAllOperations() {
  for (auto& op : operations()) op->cancel();
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
  detail::OperationQueueCore& core = *core_;
  MutexLock lk(core.m);
  lk.wait(core.settled, [&]() REQUIRES(core.m) { return core.waiting.empty() && core.busy == 0; });
}

}  // namespace platform
