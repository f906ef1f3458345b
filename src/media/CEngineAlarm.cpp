/*
 * Sends an alarm's waits and rings through the installed engine clock, and supplies clock
 * behaviour built on Now and Sleep.
 */
#include "media/CEngineAlarm.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "media/CBaseThread.h"
#include "media/IEngineClock.h"

bool CEngineAlarm::WaitUntil(int64_t dueMs) { return CBaseThread::Clock().WaitUntil(dueMs, *this); }

void CEngineAlarm::Ring() { CBaseThread::Clock().Ring(*this); }

bool CEngineAlarm::TakeRing() {
  platform::MutexLock lock(mutex);
  // Reads and clears under one lock, so one ring ends one wait.
  return std::exchange(rung, false);
}

bool IEngineClock::WaitUntil(int64_t dueMs, CEngineAlarm& alarm) {
  if (alarm.TakeRing()) return true;
  const int64_t left = dueMs - Now();
  if (left > 0) Sleep(static_cast<unsigned>(std::min<int64_t>(left, UINT32_MAX)));
  // A ring that came during the sleep is collected here.
  return alarm.TakeRing();
}

void IEngineClock::Ring(CEngineAlarm& alarm) {
  platform::MutexLock lock(alarm.mutex);
  alarm.rung = true;
}
