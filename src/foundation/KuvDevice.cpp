/*
 * Supplies a stable device id and the current network state. The id is looked up in memory, then
 * in its file, and is derived and written only when both fail. The id and the network monitor are
 * process-wide, each under its own mutex.
 */
#include "foundation/KuvDevice.h"

#include <nlohmann/json.hpp>
#include <optional>

#include "foundation/KuvApplication.h"
#include "foundation/MD5Extended.h"
#include "platform/AtomicFile.h"
#include "platform/Device.h"
#include "platform/Mutex.h"
#include "platform/Reachability.h"
#include "platform/Uuid.h"

namespace {

platform::Mutex g_mutex;
std::optional<std::string> g_id GUARDED_BY(g_mutex);

std::optional<std::string> readAccepted(const std::string& file) {
  const auto text = platform::AtomicFile::read(file, 4096);
  if (!text) return std::nullopt;
  const auto list = nlohmann::json::parse(*text, nullptr, false);
  // Parsing with exceptions off turns malformed text into a discarded value, which fails is_array
  // like any other wrong shape.
  if (!list.is_array() || list.size() != 2 || !list[0].is_string() || !list[1].is_string()) return std::nullopt;
  const auto& id = list[1].get_ref<const std::string&>();
  // The stored hash acts as a checksum: an altered id no longer matches it, and the caller then
  // derives a new one.
  if (list[0].get<std::string>() != md5Hash(id)) return std::nullopt;
  return id;
}

}  // namespace

std::string KuvDevice::uniqueGlobalDeviceIdentifier() {
  // Held through the file access, so two threads calling first cannot derive different ids.
  platform::MutexLock lock(g_mutex);
  if (g_id) return *g_id;
  const std::string file = KuvApplication::userInfoPath() + "/id1.spdat";
  if (auto stored = readAccepted(file)) {
    g_id = *stored;
    return *g_id;
  }
  std::string source = platform::Device::identifierForVendor();
  if (source.empty()) source = platform::Uuid::generate();
  const std::string id = md5Hash(source);
  platform::AtomicFile::write(file, nlohmann::json::array({md5Hash(id), id}).dump());
  g_id = id;
  return id;
}

namespace {
platform::Mutex g_monitorMutex;
std::shared_ptr<platform::Reachability> g_monitor GUARDED_BY(g_monitorMutex);

std::shared_ptr<platform::Reachability> monitor() {
  platform::MutexLock lock(g_monitorMutex);
  if (!g_monitor) g_monitor = platform::Reachability::reachabilityForInternetConnection();
  // Callers get their own shared_ptr, so the monitor outlives a concurrent stop that resets the
  // global.
  return g_monitor;
}
}  // namespace

int KuvDevice::getReachabilityStatus() {
  switch (monitor()->currentReachabilityStatus()) {
    case platform::NetworkStatus::ReachableViaWiFi:
      return 0;
    case platform::NetworkStatus::ReachableViaWWAN:
      return 1;
    default:
      return 2;
  }
}

void KuvDevice::startReachabilityNotifer() { monitor()->startNotifier(); }

void KuvDevice::stopReachabilityNotifer() {
  platform::MutexLock lock(g_monitorMutex);
  // Reads g_monitor directly, so stopping never creates a monitor; after the reset, the next use
  // makes a new one.
  if (g_monitor) g_monitor->stopNotifier();
  g_monitor.reset();
}

std::string KuvDevice::hardwarePlatform() { return platform::Device::machine().substr(0, 64); }

void KuvDevice::resetForTesting() {
  platform::MutexLock lock(g_mutex);
  g_id.reset();
}
