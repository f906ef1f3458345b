#pragma once

#include <memory>
#include <unordered_map>

#include "media/STRU_ENDPOINT_INFO.h"
#include "platform/Mutex.h"

// The speakers and their channels, with the lock that serialises the receive threads, the
// session thread and channel removal.
struct CEndpointList {
  CEndpointList() {
    endpoints.max_load_factor(1);
    channels.max_load_factor(1);
  }

  STRU_ENDPOINT_INFO* FindEndpoint(long long id) REQUIRES(lock) {
    auto it = endpoints.find(id);
    return it == endpoints.end() ? nullptr : it->second.get();
  }
  CRecvChannel* FindChannel(unsigned channelId) REQUIRES(lock) {
    auto it = channels.find(channelId);
    return it == channels.end() ? nullptr : it->second;
  }

  platform::Mutex lock;
  std::unordered_map<long long, std::unique_ptr<STRU_ENDPOINT_INFO>> endpoints GUARDED_BY(lock);
  std::unordered_map<unsigned, CRecvChannel*> channels GUARDED_BY(lock);  // owned through the endpoints
};
