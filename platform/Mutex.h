#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Lock discipline that the compiler checks. Under clang, -Wthread-safety verifies that a field
// marked GUARDED_BY(m) is only touched while m is held and that a function marked REQUIRES(m) is
// only called with m held. Under g++ the annotations compile to nothing.
//
//   class Roster {
//     platform::Mutex mutex_;
//     std::vector<int> ids_ GUARDED_BY(mutex_);
//     void addLocked(int id) REQUIRES(mutex_) { ids_.push_back(id); }
//    public:
//     void add(int id) { platform::MutexLock lock(mutex_); addLocked(id); }
//   };
//
// Prefer a `…Locked()` helper with REQUIRES to a recursive mutex.

#if defined(__clang__)
#define KUV_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define KUV_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) KUV_THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY KUV_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) KUV_THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) KUV_THREAD_ANNOTATION(pt_guarded_by(x))
#define ACQUIRED_AFTER(...) KUV_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
#define REQUIRES(...) KUV_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) KUV_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) KUV_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) KUV_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define TRY_ACQUIRE(...) KUV_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define RETURN_CAPABILITY(x) KUV_THREAD_ANNOTATION(lock_returned(x))
#define NO_THREAD_SAFETY_ANALYSIS KUV_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace platform {

// A plain (non-recursive) mutex that the analysis knows about.
class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { m_.lock(); }
  void unlock() RELEASE() { m_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return m_.try_lock(); }

  // For std::condition_variable waits through MutexLock only.
  std::mutex& native() { return m_; }

 private:
  std::mutex m_;
};

// Holds a Mutex for its scope; waits on a condition variable with the mutex held before and after.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& m) ACQUIRE(m) : lock_(m.native()) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // Lets the mutex go for a stretch that must run without it (a callback, a job) and takes it
  // again; the analysis knows it is not held in between.
  void unlock() RELEASE() { lock_.unlock(); }
  void lock() ACQUIRE() { lock_.lock(); }

  void wait(std::condition_variable& cv) { cv.wait(lock_); }
  template <class Pred>
  void wait(std::condition_variable& cv, Pred pred) {
    cv.wait(lock_, std::move(pred));
  }
  // Wakes on a notification, after d, or spuriously: the caller checks its condition again.
  template <class Rep, class Period>
  std::cv_status waitFor(std::condition_variable& cv, std::chrono::duration<Rep, Period> d) {
    return cv.wait_for(lock_, d);
  }
  template <class Rep, class Period, class Pred>
  bool waitFor(std::condition_variable& cv, std::chrono::duration<Rep, Period> d, Pred pred) {
    return cv.wait_for(lock_, d, std::move(pred));
  }
  template <class Clock, class Dur>
  std::cv_status waitUntil(std::condition_variable& cv, std::chrono::time_point<Clock, Dur> t) {
    return cv.wait_until(lock_, t);
  }
  template <class Clock, class Dur, class Pred>
  bool waitUntil(std::condition_variable& cv, std::chrono::time_point<Clock, Dur> t, Pred pred) {
    return cv.wait_until(lock_, t, std::move(pred));
  }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace platform
