/*
 * Holds one process-wide copy of the settings; Get and Set copy it whole under the lock, so a
 * reader never sees a half-made change.
 */
#include "media/CMediaSettings.h"

#include "platform/Mutex.h"

namespace {
struct Shared {
  platform::Mutex lock;
  CMediaSettings settings GUARDED_BY(lock);
};
Shared& Current() {
  static Shared shared;
  return shared;
}
}  // namespace

CMediaSettings CMediaSettings::Get() {
  Shared& shared = Current();
  platform::MutexLock lock(shared.lock);
  return shared.settings;
}

void CMediaSettings::Set(const CMediaSettings& settings) {
  Shared& shared = Current();
  platform::MutexLock lock(shared.lock);
  shared.settings = settings;
}
