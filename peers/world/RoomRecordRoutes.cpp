// The room record a room screen asks for when it enters a room ("room/getroominfo.do?room_id="):
// the world's room with its name, picture and online count, whether guests are turned away
// ("alert": never in this world) and whether it takes song requests ("song": the music rooms).
#include <cstdlib>
#include <string>

#include "peers/world/WorldAreas.h"
#include "peers/world/WorldReplies.h"

namespace peers {

namespace {
// The music category: its performers take song requests.
constexpr char kSongCategory[] = "2";
}  // namespace

void installRoomRecordRoutes(WorldContext& context) {
  const auto world = context.world;
  const std::string base = context.http.baseUrl();
  context.http.setHandler("/room/getroominfo.do", [world, base](const HttpServicePeer::Seen& request) {
    const std::string id = world::param(request, "room_id");
    char* end = nullptr;
    const long roomId = std::strtol(id.c_str(), &end, 10);
    const WorldRoom* room = (!id.empty() && end && *end == '\0') ? world->room(static_cast<int>(roomId)) : nullptr;
    if (!room) return world::refused(404, "房间不存在");
    return world::ok({{"room_id", std::to_string(room->roomId)},
                      {"room_name", room->name},
                      {"room_face", base + world::anchorPicturePath(room->anchorId, false)},
                      {"online", std::to_string(room->online)},
                      {"micNum", std::to_string(room->mics)},
                      {"alert", "0"},
                      {"song", room->categoryId == kSongCategory ? "1" : "0"}});
  });
}

}  // namespace peers
