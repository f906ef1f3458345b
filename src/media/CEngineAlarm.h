#pragma once

#include <condition_variable>
#include <cstdint>

#include "platform/Mutex.h"

// Wakes one engine thread that waits on the engine clock: the thread waits until its next due
// time or until another thread rings, whichever comes first, so a loop sleeps until it has work
// instead of waking on a short fixed step to look for some. A ring while the thread is not
// waiting is kept for its next wait, so none is lost.
//
// Threads: one thread waits on an alarm (WaitUntil); any thread may ring it. Both go through the
// installed engine clock (CBaseThread::Clock), so a simulated clock drives the waits of tests.
// The fields below are the clocks' side: a real-time wait blocks on `cond`, and `rung` is what
// a ring leaves behind.
class CEngineAlarm {
 public:
  CEngineAlarm() = default;
  CEngineAlarm(const CEngineAlarm&) = delete;
  CEngineAlarm& operator=(const CEngineAlarm&) = delete;

  // Waits until the engine clock reaches dueMs (its Now(), milliseconds since 1970) or a ring;
  // true when a ring ended the wait (the ring is used up). A due time already past returns at once.
  bool WaitUntil(int64_t dueMs);
  void Ring();

  // Takes the ring left behind, if any.
  bool TakeRing() EXCLUDES(mutex);

  platform::Mutex mutex;
  std::condition_variable cond;
  bool rung GUARDED_BY(mutex) = false;
};
