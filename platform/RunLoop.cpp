#include "platform/RunLoop.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Timer.h"

namespace platform {

namespace {

// Virtual time starts at a fixed point well after the epoch, so code that compares with a
// default-constructed time point sees "long ago" as it would on a real machine.
constexpr TimePoint kVirtualStart = TimePoint{} + std::chrono::hours(24);

constexpr auto kPredicateRecheck = std::chrono::milliseconds(1);

}  // namespace

struct RunLoop::State {
  mutable std::mutex m;
  std::condition_variable wake;    // the main thread: a task, a timer change or stop()
  std::condition_variable synced;  // postSync() waiters: their task ran, or the loop closed

  std::atomic<std::thread::id> mainThread{};
  bool bound = false;
  bool closed = false;
  bool stopRequested = false;
  unsigned long long closures = 0;  // counts close(); a postSync waiter watches it
  ClockMode mode = ClockMode::Real;
  TimePoint virtualNow = kVirtualStart;

  std::deque<Task> tasks;
  std::map<Timer::Key, std::shared_ptr<Timer>> timers;
  unsigned long long seq = 0;
  bool lastWasTimer = false;

  std::shared_ptr<const IdleHost> host;  // waits in the loop's place when set

  // Wakes the main thread from its wait: the condition, or the host loop waiting instead.
  void notifyLocked() {
    wake.notify_all();
    if (host && host->wake) host->wake();
  }

  TimePoint nowLocked() const { return mode == ClockMode::Real ? std::chrono::steady_clock::now() : virtualNow; }

  // Takes a timer out of the table and marks it invalid; its callback is moved into `dead` to be
  // destroyed after the lock is released (a capture's destructor may call back into the loop).
  void retireLocked(Timer& t, std::vector<Task>& dead) {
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
  std::lock_guard lk(s_->m);
  return s_->nowLocked();
}

void RunLoop::postAsync(Task task) {
  if (!task) return;
  std::unique_lock lk(s_->m);
  if (s_->closed) {
    lk.unlock();
    return;  // `task` is destroyed here, outside the lock
  }
  s_->tasks.push_back(std::move(task));
  s_->notifyLocked();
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

  std::unique_lock lk(s_->m);
  if (!s_->bound || s_->closed) return false;
  const unsigned long long closures = s_->closures;
  State* s = s_.get();
  s_->tasks.push_back([s, call] {
    {
      std::lock_guard g(s->m);
      if (call->phase != Call::Phase::Pending) return;
      call->phase = Call::Phase::Running;
    }
    call->fn();
    {
      std::lock_guard g(s->m);
      call->phase = Call::Phase::Done;
    }
    s->synced.notify_all();
  });
  s_->notifyLocked();
  s_->synced.wait(lk, [&] {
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
  std::lock_guard lk(s_->m);  // released before `dead` and `hits` are destroyed
  for (auto& [key, t] : s_->timers)
    if (t->target_ == target && (!name || t->name_ == *name)) hits.push_back(t);
  for (auto& t : hits) s_->retireLocked(*t, dead);
}

void RunLoop::scheduleTimer(const std::shared_ptr<Timer>& timer, Duration delay) {
  std::vector<Task> dead;
  std::lock_guard lk(s_->m);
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
  std::lock_guard lk(s_->m);
  if (timer.scheduled_) keep = s_->timers.at(timer.key_);
  s_->retireLocked(timer, dead);
}

void RunLoop::rescheduleTimer(Timer& timer, TimePoint due) {
  std::lock_guard lk(s_->m);
  if (!timer.scheduled_) return;
  auto node = s_->timers.extract(timer.key_);
  timer.key_ = Timer::Key{due, ++s_->seq};
  node.key() = timer.key_;
  s_->timers.insert(std::move(node));
  s_->notifyLocked();
}

TimePoint RunLoop::fireDateOf(const Timer& timer) const {
  std::lock_guard lk(s_->m);
  return timer.scheduled_ ? timer.key_.due : TimePoint{};
}

size_t RunLoop::pendingTimerCount(const void* owner) const {
  if (!owner) return 0;
  std::lock_guard lk(s_->m);
  size_t count = 0;
  for (const auto& [key, t] : s_->timers) {
    if (t->owner_ == owner || t->target_ == owner) ++count;
  }
  return count;
}

void RunLoop::stop() {
  std::lock_guard lk(s_->m);
  s_->stopRequested = true;
  s_->notifyLocked();
}

bool RunLoop::bindCurrentThread(ClockMode mode) {
  std::lock_guard lk(s_->m);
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
  std::lock_guard lk(s_->m);
  return s_->mode;
}

// Runs one due timer, else one task; false when nothing was ready.
bool RunLoop::runOne() {
  std::unique_lock lk(s_->m);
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
  std::unique_lock lk(s_->m);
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
  s_->wake.wait_until(lk, until);
}

void RunLoop::run() {
  {
    std::lock_guard lk(s_->m);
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
      std::lock_guard lk(s_->m);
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
    std::lock_guard lk(s_->m);
    target = s_->virtualNow + std::max(dt, Duration::zero());
  }
  for (;;) {
    if (holds()) return true;
    if (runOne()) continue;
    std::lock_guard lk(s_->m);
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
    std::lock_guard lk(s_->m);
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
  std::lock_guard lk(s_->m);
  old = std::move(s_->host);
  s_->host = std::move(host);
}

void RunLoop::reset() {
  close();
  std::lock_guard lk(s_->m);
  s_->bound = false;
  s_->mainThread.store(std::thread::id{});
  s_->closed = false;
  s_->stopRequested = false;
  s_->mode = ClockMode::Real;
  s_->virtualNow = kVirtualStart;
}

}  // namespace platform
