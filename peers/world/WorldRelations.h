#pragma once

#include <memory>
#include <set>
#include <string>

#include "platform/Mutex.h"

namespace peers {

// Whom the user follows and which rooms the user collected: what the room-information area
// (follow, unfollow, collect, the relation and collection state) and the follows area (the
// paged lists) share. Guarded by its own lock: routes run on the service's worker threads.
struct WorldRelations {
  platform::Mutex mutex;
  std::set<std::string> followed GUARDED_BY(mutex);   // anchors' ids
  std::set<std::string> collected GUARDED_BY(mutex);  // room ids
};

}  // namespace peers
