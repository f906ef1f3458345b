#pragma once

#include <condition_variable>

#include "platform/Mutex.h"

// An event object with manual or automatic reset.
class CEvent {
 public:
  static constexpr unsigned kInfinite = 0xFFFFFFFFu;

  CEvent() = default;
  ~CEvent() { Close(); }
  CEvent(const CEvent&) = delete;
  CEvent& operator=(const CEvent&) = delete;

  int Create(bool manualReset, bool initiallySet);
  void SetEvent();
  void ResetEvent();
  // Waits up to ms milliseconds (kInfinite: without limit) for the event to be set.
  // Answers true when a SetEvent ended the wait, false on time-out and false at once when
  // the event was already set. With automatic reset the event is not set afterwards.
  bool WaitForEvent(unsigned ms);
  void Close();

 private:
  platform::Mutex mutex_;
  std::condition_variable cond_;
  bool autoReset_ GUARDED_BY(mutex_) = true;
  bool signalled_ GUARDED_BY(mutex_) = false;
  bool created_ GUARDED_BY(mutex_) = false;
};

// A mutex and a condition variable that live and die together.
struct CSimpleEvent {
  platform::Mutex mutex;
  std::condition_variable cond;
};
