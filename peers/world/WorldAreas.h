#pragma once

#include <memory>
#include <string>
#include <vector>

#include "peers/HttpServicePeer.h"
#include "peers/world/CommunityWorld.h"
#include "peers/world/WorldPerformers.h"
#include "peers/world/WorldRelations.h"

namespace peers {

class GiftLedger;

// What an area's routes answer from: the world, the service they are installed on, the
// room-query servers the service lists, what gifts cost, and the user's follows and collections.
struct WorldContext {
  std::shared_ptr<CommunityWorld> world;
  HttpServicePeer& http;
  std::vector<HttpServicePeer::Server> roomQueryServers;
  // What gifts cost (GiftLedger.h); none: every gift is free and packages never shrink.
  std::shared_ptr<GiftLedger> gifts{};
  std::shared_ptr<WorldRelations> relations = std::make_shared<WorldRelations>();
  // The newest version the version check names; empty: the asker's own.
  std::string newestVersion{};
  // Who is on the rooms' microphones, by the chat server's rooms; none: only the world's anchors.
  std::shared_ptr<const WorldPerformers> performers = std::make_shared<const WorldPerformers>();
};

// One area of the loopback community service: its name and the function, in its own file
// (<Area>Routes.cpp), that installs its routes on the service.
struct WorldArea {
  const char* name;
  void (*install)(WorldContext& context);
};

// Every area, in the order they are installed (WorldAreas.cpp). A later screen's requests get a
// file of their own with one install function, and one line in that list.
const std::vector<WorldArea>& worldAreas();

// Installs every area's routes.
void installWorld(WorldContext& context);

}  // namespace peers
