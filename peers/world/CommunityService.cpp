#include "peers/world/CommunityService.h"

#include <chrono>
#include <optional>
#include <vector>

#include "peers/ChatServer.h"
#include "peers/HttpServicePeer.h"
#include "peers/media/LoopbackMediaStarter.h"
#include "peers/room/ChatRoomSetup.h"
#include "peers/room/RoomCrowd.h"
#include "peers/room/RoomPeers.h"
#include "peers/world/GiftLedger.h"
#include "peers/world/WorldAreas.h"

namespace peers {

namespace {

// The chat server's picture of each world room: the demo rooms as they are, every other room
// made after the demo's chat room with its own id, name, anchor and microphones.
std::vector<ChatRoomSetup> chatRoomsOf(const CommunityWorld& world) {
  const auto demo = demoRooms();
  std::vector<ChatRoomSetup> rooms;
  for (const auto& room : world.rooms()) {
    bool known = false;
    for (const auto& d : demo) {
      if (d.roomId == room.roomId) {
        rooms.push_back(d);
        known = true;
      }
    }
    if (known) continue;
    ChatRoomSetup setup = demo[1];
    setup.roomId = room.roomId;
    setup.name = room.name;
    setup.password = room.password;
    setup.notice = "欢迎来到" + room.name + ",文明聊天。";
    const int64_t anchor = std::stoll(room.anchorId);
    const std::string anchorName = room.anchorName.empty() ? room.name : room.anchorName;
    setup.members = {{anchor, anchorName, 95, 0x1BC26D7B, 0, 0}, {anchor + 500000, "听众", 0, 0x1BC26D7B, 0, 0}};
    setup.mics.clear();
    for (int i = 0; i < room.mics; ++i) {
      const int64_t speaker = i == 0 ? anchor : anchor + 600000 + i;
      if (i > 0) setup.members.push_back({speaker, "麦手" + std::to_string(i), 0, 0x1BC26D7B, 0, 0});
      setup.mics.push_back({static_cast<int16_t>(i), speaker, 120000 + i, 220000 + i});
    }
    setup.videos.assign(static_cast<size_t>(room.mics), setup.videos.front());
    rooms.push_back(std::move(setup));
  }
  // Every room has an audience to list, some of whom come and go.
  for (auto& room : rooms) addRoomCrowd(room, kRoomCrowdSize);
  return rooms;
}

}  // namespace

CommunityService::CommunityService(const Options& options)
    : world_(std::make_shared<CommunityWorld>(CommunityWorld::makeDemo())) {
  world_->setTokenKey(options.tokenKey);
  std::unique_ptr<Peer> media;
  std::optional<uint16_t> mediaPort;
  if (!options.mediaClips.empty()) {
    auto server = StartLoopbackMediaServer(options.mediaClips.string(), options.mediaLifetime, options.videoClip);
    if (server) {
      mediaPort = server->port();
      media = std::move(server);
    }
  }
  playsMedia_ = mediaPort.has_value();
  // The world's rooms are lively: a line, a gift, flowers or a notice every 0.4 s.
  constexpr std::chrono::milliseconds kChatterEvery{400};
  auto rooms = chatRoomsOf(*world_);
  // The service names each performer as the room does.
  auto performers = std::make_shared<const WorldPerformers>(rooms);
  addRoomPeers(host_, std::move(rooms), mediaPort, kChatterEvery);
  std::vector<HttpServicePeer::Server> servers;
  for (const auto& peer : host_.peers()) {
    if (peer->name() == "room-query-server") servers.push_back({"127.0.0.1", peer->port(), 0, "cqs-1"});
  }
  auto http = std::make_unique<HttpServicePeer>();
  // The chat server asks the ledger before relaying a gift.
  gifts_ = std::make_shared<GiftLedger>();
  for (const auto& peer : host_.peers()) {
    if (auto* chat = dynamic_cast<ChatServer*>(peer.get())) GiftLedger::serve(gifts_, *chat);
  }
  WorldContext context{world_, *http, servers, gifts_};
  context.newestVersion = options.newestVersion;
  context.performers = std::move(performers);
  installWorld(context);
  baseUrl_ = http->baseUrl();
  http_ = http.get();
  host_.add(std::move(http));
  if (media) host_.add(std::move(media));
}

}  // namespace peers
