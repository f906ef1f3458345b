#include "media/CSendTaskThread.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "media/IRtpNetTrans.h"
#include "media/MediaTrace.h"

int CSendTaskThread::Open(IRtpNetTrans* owner, int n) {
  n = std::clamp(n, 1, kMaxThreads);
  nextQueue_ = 0;
  owner_ = owner;
  minimum_ = n;
  target_ = n;
  for (int i = 0; i < kMaxThreads; ++i) events_[static_cast<size_t>(i)].Create(false, false);
  startTime_ = CBaseThread::GetSystemTime() / 1000;
  StartThreads();
  return 1;
}

void CSendTaskThread::SetTaskCacheSize(int limit) {
  platform::MutexLock lock(spareLock_);
  spareLimit_ = std::max(limit, 0);
}

int CSendTaskThread::GetRunning() {
  platform::MutexLock lock(runningLock_);
  return running_;
}

std::unique_ptr<STRU_SEND_TASK> CSendTaskThread::TakeSpareTask() {
  {
    platform::MutexLock lock(spareLock_);
    if (auto task = spare_.PopFront()) return task;
  }
  return std::make_unique<STRU_SEND_TASK>();
}

void CSendTaskThread::GiveBackTask(std::unique_ptr<STRU_SEND_TASK> task) {
  platform::MutexLock lock(spareLock_);
  if (spare_.Count() < spareLimit_) spare_.PushBack(std::move(task));
}

std::unique_ptr<STRU_SEND_TASK> CSendTaskThread::PopTask(int index) {
  Queue& queue = queues_[static_cast<size_t>(index)];
  platform::MutexLock lock(queue.lock);
  return queue.tasks.PopFront();
}

void CSendTaskThread::AddSendTask(const char* data, int length, const sockaddr_in* to) {
  if (!data || !to || length < 0 || length > CRtpDataFrame::kMaxDatagram) return;
  if (target_ == 0 || !owner_) {
    MEDIA_TRACE(1, "CSendTaskThread::AddSendTask: refused, send threads closed");
    return;
  }
  std::unique_ptr<STRU_SEND_TASK> task;
  try {
    task = TakeSpareTask();
  } catch (const std::bad_alloc&) {
    return;
  }
  task->length = length;
  std::memcpy(task->data, data, static_cast<size_t>(length));
  task->to = *to;

  int running = GetRunning();
  int q = nextQueue_;
  if (q >= running) q = 0;
  Queue& queue = queues_[static_cast<size_t>(q)];
  int before;
  {
    platform::MutexLock lock(queue.lock);
    before = queue.tasks.Count();
    queue.tasks.PushBack(std::move(task));
  }
  // Wake the thread only on empty -> non-empty; a busy thread drains its queue anyway.
  if (before == 0) events_[static_cast<size_t>(q)].SetEvent();
  if (before >= kBusyQueue) {
    int next = q + 1;
    nextQueue_ = next >= running ? 0 : next;
  }
}

void CSendTaskThread::CheckPress(float sendRateKbit) {
  if (target_ == 0 || !owner_) {
    MEDIA_TRACE(1, "CSendTaskThread::CheckPress: send threads closed");
    return;
  }
  double rate = std::max(0.0, static_cast<double>(sendRateKbit));
  int wanted = static_cast<int>(std::min<double>((rate + kKbitPerThread - 1) / kKbitPerThread, kMaxThreads));
  wanted = wanted >= minimum_ ? std::min(wanted, kMaxThreads) : minimum_;
  int target = target_;
  if (target > wanted) {
    target_ = target - 1;
    // The thread whose index is now out of range must wake to see it.
    events_[static_cast<size_t>(target - 1)].SetEvent();
  } else {
    target_ = wanted;
  }
  StartThreads();
}

void CSendTaskThread::StartThreads() {
  platform::MutexLock lock(runningLock_);
  JoinEnded();
  for (int missing = target_ - running_ - pending_; missing > 0; --missing) {
    try {
      // Reserved first: a started thread is always kept, and it records its end without
      // allocating.
      threads_.reserve(threads_.size() + 1);
      ended_.reserve(threads_.size() + 1);
      ++pending_;
      threads_.emplace_back(&CSendTaskThread::Run, this);
    } catch (const std::exception&) {
      --pending_;
      MEDIA_TRACE(1, "CSendTaskThread: cannot start a send thread");
      break;
    }
  }
}

void CSendTaskThread::JoinEnded() {
  for (auto id : ended_) {
    auto it = std::find_if(threads_.begin(), threads_.end(), [id](const std::thread& t) { return t.get_id() == id; });
    if (it == threads_.end()) continue;
    it->join();  // it only returns from Run now
    threads_.erase(it);
  }
  ended_.clear();
}

void CSendTaskThread::Run() {
  int index = -1;
  {
    platform::MutexLock lock(runningLock_);
    --pending_;
    // The lowest free slot: a thread that is still leaving keeps its own, so two threads
    // never share a queue and no queue below running_ is left without a thread.
    if (running_ < target_) {
      for (int i = 0; i < kMaxThreads && index < 0; ++i) {
        if (!(slots_ & (1u << i))) index = i;
      }
    }
    if (index < 0) {
      ended_.push_back(std::this_thread::get_id());
      runningChanged_.notify_all();
      return;
    }
    slots_ |= 1u << index;
    ++running_;
  }
  auto& event = events_[static_cast<size_t>(index)];
  while (!Leave(index)) {
    auto task = PopTask(index);
    if (!task) {
      event.WaitForEvent(CEvent::kInfinite);
      task = PopTask(index);
    }
    while (task) {
      try {
        if (IRtpNetTrans* owner = owner_) owner->DirectSendRtpData(task->data, task->length, &task->to);
      } catch (...) {
        // One failed datagram must not end the thread.
      }
      GiveBackTask(std::move(task));
      task = PopTask(index);
    }
  }
}

bool CSendTaskThread::Leave(int index) {
  if (index < target_) return false;
  // Decided under the lock: StartThreads must not count a thread that then leaves, or a
  // raised target would stay one thread short.
  platform::MutexLock lock(runningLock_);
  if (index < target_) return false;
  slots_ &= ~(1u << index);
  --running_;
  ended_.push_back(std::this_thread::get_id());
  // Last touch of this object: Close waits for running to reach 0.
  runningChanged_.notify_all();
  return true;
}

void CSendTaskThread::Close() {
  target_ = 0;
  platform::MutexLock lock(runningLock_);
  while (running_ > 0 || pending_ > 0) {
    target_ = 0;
    for (int i = 0; i < kMaxThreads; ++i) events_[static_cast<size_t>(i)].SetEvent();
    lock.waitFor(runningChanged_, std::chrono::milliseconds(10));
  }
  // Every thread is past its last touch; joined, none is left when Close returns.
  std::vector<std::thread> threads = std::move(threads_);
  threads_.clear();
  ended_.clear();
  lock.unlock();
  for (auto& thread : threads) thread.join();
  for (auto& queue : queues_) {
    platform::MutexLock queueLock(queue.lock);
    queue.tasks.Clear();
  }
  owner_ = nullptr;
}
