// The system area: the init answer and the room-query server list (the service's demo answers,
// with the world's guest), and the push device token.
#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"

namespace peers {

void installSystemRoutes(WorldContext& context) {
  context.http.installDemoService(context.roomQueryServers);
  context.http.setHandler("/system/reporttoken.do", [](const HttpServicePeer::Seen&) { return world::ok({}); });
}

}  // namespace peers
