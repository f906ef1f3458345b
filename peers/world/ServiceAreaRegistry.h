#pragma once

#include <map>
#include <memory>

#include "peers/HttpServicePeer.h"
#include "platform/Mutex.h"

namespace peers {

// Which area of kind `Area` each loopback service has, for the areas that routes find through
// their service (`Area::of(service)`). The service does not own its area: a gone area is none.
template <typename Area>
class ServiceAreaRegistry {
 public:
  static std::shared_ptr<Area> of(const HttpServicePeer& service) {
    ServiceAreaRegistry& registry = shared();
    platform::MutexLock lock(registry.mutex_);
    const auto it = registry.areas_.find(&service);
    return it == registry.areas_.end() ? nullptr : it->second.lock();
  }
  static void attach(const HttpServicePeer& service, const std::shared_ptr<Area>& area) {
    ServiceAreaRegistry& registry = shared();
    platform::MutexLock lock(registry.mutex_);
    registry.areas_[&service] = area;
  }

 private:
  static ServiceAreaRegistry& shared() {
    static ServiceAreaRegistry registry;
    return registry;
  }
  platform::Mutex mutex_;
  std::map<const HttpServicePeer*, std::weak_ptr<Area>> areas_ GUARDED_BY(mutex_);
};

}  // namespace peers
