#include "platform/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <map>
#include <thread>
#include <vector>

#include "platform/Mutex.h"
#include "platform/Timer.h"

namespace platform {

Mutex detail::runLoopMutex;

namespace {

using detail::runLoopMutex;

// Virtual time starts at a fixed point well after the epoch, so code that compares with a
// default-constructed time point sees "long ago" as it would on a real machine.
constexpr TimePoint kVirtualStart = TimePoint{} + std::chrono::hours(24);

constexpr auto kPredicateRecheck = std::chrono::milliseconds(1);

}  // namespace

// Everything below is guarded by runLoopMutex, the lock the timers' schedules share.
struct RunLoop::State {
  std::condition_variable wake;    // the main thread: a task, a timer change or stop()
  std::condition_variable synced;  // postSync() waiters: their task ran, or the loop closed

  std::atomic<std::thread::id> mainThread{};
  bool bound GUARDED_BY(runLoopMutex) = false;
  bool closed GUARDED_BY(runLoopMutex) = false;
  bool stopRequested GUARDED_BY(runLoopMutex) = false;
  unsigned long long closures GUARDED_BY(runLoopMutex) = 0;  // counts close(); a postSync waiter watches it
  ClockMode mode GUARDED_BY(runLoopMutex) = ClockMode::Real;
  TimePoint virtualNow GUARDED_BY(runLoopMutex) = kVirtualStart;

  std::deque<Task> tasks GUARDED_BY(runLoopMutex);
  std::map<Timer::Key, std::shared_ptr<Timer>> timers GUARDED_BY(runLoopMutex);
  unsigned long long seq GUARDED_BY(runLoopMutex) = 0;
  bool lastWasTimer GUARDED_BY(runLoopMutex) = false;

  std::shared_ptr<const IdleHost> host GUARDED_BY(runLoopMutex);  // waits in the loop's place when set

  // Wakes the main thread from its wait: the condition, or the host loop waiting instead.
  void notifyLocked() REQUIRES(runLoopMutex) {
    wake.notify_all();
    if (host && host->wake) host->wake();
  }

  [[nodiscard]] TimePoint nowLocked() const REQUIRES(runLoopMutex) {
    return mode == ClockMode::Real ? std::chrono::steady_clock::now() : virtualNow;
  }

  // Takes a timer out of the table and marks it invalid; its callback is moved into `dead` to be
  // destroyed after the lock is released (a capture's destructor may call back into the loop).
  void retireLocked(Timer& t, std::vector<Task>& dead) REQUIRES(runLoopMutex) {
    if (t.scheduled_) {
      timers.erase(t.key_);
      t.scheduled_ = false;
    }
    t.valid_.store(false);
    if (!t.firing_ && t.fn_) dead.push_back(std::move(t.fn_));
  }
};

RunLoop& RunLoop::main() {
  static RunLoop loop;
  return loop;
}

RunLoop::RunLoop() : s_(std::make_unique<State>()) {}

RunLoop::~RunLoop() = default;

bool RunLoop::isMainThread() const { return s_->mainThread.load() == std::this_thread::get_id(); }

bool RunLoop::hasMainThread() const { return s_->mainThread.load() != std::thread::id{}; }

bool RunLoop::onMainThreadChecked(const char* what) const {
  const bool ok = isMainThread();
  assert(ok && what);
  (void)what;
  return ok;
}

TimePoint RunLoop::now() const {
  MutexLock lk(runLoopMutex);
  return s_->nowLocked();
}

void RunLoop::postAsync(Task task) {
  if (!task) return;
  MutexLock lk(runLoopMutex);
  if (s_->closed) {
    lk.unlock();
    return;  // `task` is destroyed here, outside the lock
  }
  s_->tasks.push_back(std::move(task));
  if (s_->host && s_->host->wake) s_->host->wake();
  lk.unlock();
  // Signalled once the lock is free: a main thread woken while the poster still held it would
  // only wake to block on the lock, and the poster would have to wake it a second time.
  s_->wake.notify_all();
}

bool RunLoop::postSync(Task task) {
  if (!task) return false;
  if (isMainThread()) {
    task();
    return true;
  }
  // The call lives in shared state: the queued task and this waiter may part at a close.
  struct Call {
    enum class Phase { Pending, Running, Done, Abandoned };
    Task fn;
    Phase phase = Phase::Pending;
  };
  auto call = std::make_shared<Call>();
  call->fn = std::move(task);

  MutexLock lk(runLoopMutex);
  if (!s_->bound || s_->closed) return false;
  const unsigned long long closures = s_->closures;
  State* s = s_.get();
  s_->tasks.push_back([s, call] {
    {
      MutexLock g(runLoopMutex);
      if (call->phase != Call::Phase::Pending) return;
      call->phase = Call::Phase::Running;
    }
    call->fn();
    {
      MutexLock g(runLoopMutex);
      call->phase = Call::Phase::Done;
    }
    s->synced.notify_all();
  });
  s_->notifyLocked();
  lk.wait(s_->synced, [&]() REQUIRES(runLoopMutex) {
    return call->phase == Call::Phase::Done || (call->phase == Call::Phase::Pending && s_->closures != closures);
  });
  if (call->phase == Call::Phase::Done) return true;
  call->phase = Call::Phase::Abandoned;  // a copy of the task still queued will not run it
  return false;
}

void RunLoop::performAfterDelay(const void* target, std::string name, Duration delay, Task task) {
  if (!task) return;
  auto timer = std::make_shared<Timer>(Timer::PassKey{}, delay, false, std::move(task), target, std::move(name));
  scheduleTimer(timer, delay);
}

void RunLoop::cancelPerforms(const void* target) { cancelMatching(target, nullptr); }

void RunLoop::cancelPerforms(const void* target, std::string_view name) { cancelMatching(target, &name); }

void RunLoop::cancelMatching(const void* target, const std::string_view* name) {
  if (!target) return;  // plain timers have no target
  std::vector<Task> dead;
  std::vector<std::shared_ptr<Timer>> hits;
  MutexLock lk(runLoopMutex);  // released before `dead` and `hits` are destroyed
  for (auto& [key, t] : s_->timers)
    if (t->target_ == target && (!name || t->name_ == *name)) hits.push_back(t);
  for (auto& t : hits) s_->retireLocked(*t, dead);
}

void RunLoop::scheduleTimer(const std::shared_ptr<Timer>& timer, Duration delay) {
  std::vector<Task> dead;
  MutexLock lk(runLoopMutex);
  if (s_->closed) {
    s_->retireLocked(*timer, dead);
    return;
  }
  timer->key_ = Timer::Key{s_->nowLocked() + std::max(delay, Duration::zero()), ++s_->seq};
  timer->scheduled_ = true;
  s_->timers.emplace(timer->key_, timer);
  s_->notifyLocked();
}

void RunLoop::invalidateTimer(Timer& timer) {
  std::vector<Task> dead;
  std::shared_ptr<Timer> keep;  // the table may hold the last reference
  MutexLock lk(runLoopMutex);
  if (timer.scheduled_) keep = s_->timers.at(timer.key_);
  s_->retireLocked(timer, dead);
}

void RunLoop::rescheduleTimer(Timer& timer, TimePoint due) {
  MutexLock lk(runLoopMutex);
  if (!timer.scheduled_) return;
  auto node = s_->timers.extract(timer.key_);
  timer.key_ = Timer::Key{due, ++s_->seq};
  node.key() = timer.key_;
  s_->timers.insert(std::move(node));
  s_->notifyLocked();
}

TimePoint RunLoop::fireDateOf(const Timer& timer) const {
  MutexLock lk(runLoopMutex);
  return timer.scheduled_ ? timer.key_.due : TimePoint{};
}

size_t RunLoop::pendingTimerCount(const void* owner) const {
  if (!owner) return 0;
  MutexLock lk(runLoopMutex);
  size_t count = 0;
  for (const auto& [key, t] : s_->timers) {
    if (t->owner_ == owner || t->target_ == owner) ++count;
  }
  return count;
}

void RunLoop::stop() {
  MutexLock lk(runLoopMutex);
  s_->stopRequested = true;
  s_->notifyLocked();
}

bool RunLoop::bindCurrentThread(ClockMode mode) {
  MutexLock lk(runLoopMutex);
  const auto self = std::this_thread::get_id();
  if (s_->bound && s_->mainThread.load() != self) return false;
  s_->bound = true;
  s_->closed = false;
  s_->mainThread.store(self);
  if (mode != s_->mode) {
    s_->mode = mode;
    s_->virtualNow = kVirtualStart;
  }
  return true;
}

ClockMode RunLoop::clockMode() const {
  MutexLock lk(runLoopMutex);
  return s_->mode;
}

// Runs one due timer, else one task; false when nothing was ready.
bool RunLoop::runOne() {
  MutexLock lk(runLoopMutex);
  if (s_->closed) return false;
  const TimePoint now = s_->nowLocked();
  auto first = s_->timers.begin();
  const bool timerDue = first != s_->timers.end() && first->first.due <= now;
  // Timers and tasks take turns when both are ready, so a timer whose callback outlasts its
  // interval cannot starve posted tasks.
  const bool taskTurn = s_->lastWasTimer && !s_->tasks.empty();
  s_->lastWasTimer = false;
  if (timerDue && !taskTurn) {
    s_->lastWasTimer = true;
    std::shared_ptr<Timer> t = first->second;
    const TimePoint due = first->first.due;
    s_->timers.erase(first);
    t->scheduled_ = false;
    Task fn = std::move(t->fn_);
    t->firing_ = true;
    if (t->repeats_) {
      // Re-armed before the callback, so that the callback can invalidate it. A late timer skips
      // the beats it missed instead of firing them in a burst.
      TimePoint next = due + t->interval_;
      if (next <= now) next = due + ((now - due) / t->interval_ + 1) * t->interval_;
      t->key_ = Timer::Key{next, ++s_->seq};
      t->scheduled_ = true;
      s_->timers.emplace(t->key_, t);
    }
    lk.unlock();
    if (fn) fn();
    lk.lock();
    t->firing_ = false;
    if (t->repeats_ && t->valid_.load()) {
      t->fn_ = std::move(fn);
      return true;
    }
    t->valid_.store(false);
    lk.unlock();
    return true;  // `fn` and `t` are released outside the lock
  }
  if (s_->tasks.empty()) return false;
  Task task = std::move(s_->tasks.front());
  s_->tasks.pop_front();
  lk.unlock();
  task();
  return true;
}

void RunLoop::waitForWork(std::chrono::steady_clock::time_point until, bool wakeOnStop) {
  MutexLock lk(runLoopMutex);
  if (!s_->tasks.empty() || (wakeOnStop && s_->stopRequested) || s_->closed) return;
  auto first = s_->timers.begin();
  if (first != s_->timers.end()) {
    if (first->first.due <= s_->nowLocked()) return;
    if (s_->mode == ClockMode::Real) until = std::min(until, first->first.due);
  }
  // One wait; the caller loops, so a wake-up for any reason just re-checks. A host loop waits
  // unlocked: work posted meanwhile signals it through `wake`, which it does not miss.
  if (auto host = s_->host; host && host->wait) {
    lk.unlock();
    host->wait(until);
    return;
  }
  lk.waitUntil(s_->wake, until);
}

void RunLoop::run() {
  {
    MutexLock lk(runLoopMutex);
    const auto self = std::this_thread::get_id();
    if (!s_->bound) {
      s_->bound = true;
      s_->closed = false;
      s_->mainThread.store(self);
    } else if (s_->mainThread.load() != self) {
      assert(!"RunLoop::run() called on a thread that is not the main thread");
      return;
    }
  }
  for (;;) {
    {
      MutexLock lk(runLoopMutex);
      if (s_->stopRequested) {
        s_->stopRequested = false;
        break;
      }
    }
    if (runOne()) continue;
    waitForWork(std::chrono::steady_clock::now() + std::chrono::hours(1), true);
  }
  close();
}

void RunLoop::runUntilIdle() {
  if (!onMainThreadChecked("runUntilIdle() on the main thread")) return;
  while (runOne()) {
  }
}

bool RunLoop::runUntil(const std::function<bool()>& pred, Duration timeout) {
  if (!onMainThreadChecked("runUntil() on the main thread")) return pred();
  const auto deadline = std::chrono::steady_clock::now() + std::max(timeout, Duration::zero());
  for (;;) {
    if (pred()) return true;
    if (runOne()) continue;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return pred();
    // `pred` may depend on what other threads do without posting anything: look again soon.
    waitForWork(std::min(deadline, now + kPredicateRecheck), false);
  }
}

void RunLoop::advance(Duration dt) { advanceImpl(nullptr, dt); }

bool RunLoop::advanceUntil(const std::function<bool()>& pred, Duration maxDt) { return advanceImpl(&pred, maxDt); }

bool RunLoop::advanceImpl(const std::function<bool()>* pred, Duration dt) {
  auto holds = [pred] { return pred && (*pred)(); };
  if (!onMainThreadChecked("advance() on the main thread")) return holds();
  if (clockMode() == ClockMode::Real) {
    return runUntil(pred ? *pred : std::function<bool()>([] { return false; }), dt);
  }
  TimePoint target;
  {
    MutexLock lk(runLoopMutex);
    target = s_->virtualNow + std::max(dt, Duration::zero());
  }
  for (;;) {
    if (holds()) return true;
    if (runOne()) continue;
    MutexLock lk(runLoopMutex);
    auto first = s_->timers.begin();
    if (first != s_->timers.end() && first->first.due <= target) {
      s_->virtualNow = std::max(s_->virtualNow, first->first.due);
      continue;
    }
    if (s_->virtualNow >= target) break;
    s_->virtualNow = target;
  }
  return holds();
}

void RunLoop::close() {
  std::deque<Task> tasks;
  std::vector<Task> dead;
  std::vector<std::shared_ptr<Timer>> timers;
  {
    MutexLock lk(runLoopMutex);
    s_->closed = true;
    ++s_->closures;
    tasks.swap(s_->tasks);
    for (auto& [key, t] : s_->timers) timers.push_back(t);
    for (auto& t : timers) s_->retireLocked(*t, dead);
  }
  s_->synced.notify_all();
  // Dropped tasks and callbacks are destroyed here, outside the lock.
}

void RunLoop::setIdleHost(std::shared_ptr<const IdleHost> host) {
  std::shared_ptr<const IdleHost> old;  // released outside the lock
  MutexLock lk(runLoopMutex);
  old = std::move(s_->host);
  s_->host = std::move(host);
}

void RunLoop::reset() {
  close();
  MutexLock lk(runLoopMutex);
  s_->bound = false;
  s_->mainThread.store(std::thread::id{});
  s_->closed = false;
  s_->stopRequested = false;
  s_->mode = ClockMode::Real;
  s_->virtualNow = kVirtualStart;
}

}  // namespace platform
