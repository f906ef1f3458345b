/*
 * Implements the event as a flag under a mutex, with a condition variable to wake the threads
 * waiting for it.
 */
#include "media/CEvent.h"

#include <chrono>

int CEvent::Create(bool manualReset, bool initiallySet) {
  {
    platform::MutexLock lock(mutex_);
    autoReset_ = !manualReset;
    signalled_ = false;
    created_ = true;
  }
  if (initiallySet) SetEvent();
  return 1;
}

void CEvent::SetEvent() {
  platform::MutexLock lock(mutex_);
  if (signalled_) return;
  signalled_ = true;
  // Waiters re-check the flag, so waking all is safe and also right for manual reset.
  cond_.notify_all();
}

void CEvent::ResetEvent() {
  platform::MutexLock lock(mutex_);
  signalled_ = false;
}

bool CEvent::WaitForEvent(unsigned ms) {
  platform::MutexLock lock(mutex_);
  bool woken = false;
  if (!signalled_) {
    // The flag is tested again after each wake-up, so a spurious one does not end the wait.
    auto isSet = [this]() REQUIRES(mutex_) { return signalled_; };
    if (ms == kInfinite) {
      lock.wait(cond_, isSet);
      woken = true;
    } else {
      woken = lock.waitFor(cond_, std::chrono::milliseconds(ms), isSet);
    }
  }
  // With automatic reset the first waiter to retake the lock clears the flag, and the others go on
  // waiting.
  if (autoReset_) signalled_ = false;
  return woken;
}

void CEvent::Close() {
  platform::MutexLock lock(mutex_);
  created_ = false;
}
