#include "media/CMediaSettings.h"

#include <mutex>

namespace {
std::mutex& SettingsLock() {
  static std::mutex lock;
  return lock;
}
CMediaSettings& Current() {
  static CMediaSettings settings;
  return settings;
}
}  // namespace

CMediaSettings CMediaSettings::Get() {
  std::lock_guard lock(SettingsLock());
  return Current();
}

void CMediaSettings::Set(const CMediaSettings& settings) {
  std::lock_guard lock(SettingsLock());
  Current() = settings;
}
