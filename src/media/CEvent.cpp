#include "media/CEvent.h"

#include <chrono>

int CEvent::Create(bool manualReset, bool initiallySet) {
  {
    std::lock_guard lock(mutex_);
    autoReset_ = !manualReset;
    signalled_ = false;
    created_ = true;
  }
  if (initiallySet) SetEvent();
  return 1;
}

void CEvent::SetEvent() {
  std::lock_guard lock(mutex_);
  if (signalled_) return;
  signalled_ = true;
  // Waiters re-check the flag, so waking all is safe and also right for manual reset.
  cond_.notify_all();
}

void CEvent::ResetEvent() {
  std::lock_guard lock(mutex_);
  signalled_ = false;
}

bool CEvent::WaitForEvent(unsigned ms) {
  std::unique_lock lock(mutex_);
  bool woken = false;
  if (!signalled_) {
    auto isSet = [this] { return signalled_; };
    if (ms == kInfinite) {
      cond_.wait(lock, isSet);
      woken = true;
    } else {
      woken = cond_.wait_for(lock, std::chrono::milliseconds(ms), isSet);
    }
  }
  if (autoReset_) signalled_ = false;
  return woken;
}

void CEvent::Close() {
  std::lock_guard lock(mutex_);
  created_ = false;
}
