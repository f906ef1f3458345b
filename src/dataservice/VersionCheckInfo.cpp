/*
 * Holds the last version check result behind one mutex and copies it whole in both directions.
 */
#include "dataservice/VersionCheckInfo.h"

#include <mutex>

namespace {
std::mutex g_mutex;
VersionCheckInfo g_current;
}  // namespace

VersionCheckInfo VersionCheckInfo::current() {
  std::lock_guard lock(g_mutex);
  return g_current;
}

void VersionCheckInfo::setCurrent(const VersionCheckInfo& info) {
  std::lock_guard lock(g_mutex);
  g_current = info;
}
