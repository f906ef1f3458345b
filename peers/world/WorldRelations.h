#pragma once

#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace peers {

// Whom the user follows and which rooms the user collected: what the room-information area
// (follow, unfollow, collect, the relation and collection state) and the follows area (the
// paged lists) share. Guarded by its own lock: routes run on the service's worker threads.
struct WorldRelations {
  std::mutex mutex;
  std::set<std::string> followed;   // anchors' ids
  std::set<std::string> collected;  // room ids
};

}  // namespace peers
