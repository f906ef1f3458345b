#include "peers/room/RoomPeers.h"

#include <chrono>
#include <memory>

#include "peers/ChatServer.h"
#include "peers/RoomQueryServer.h"
#include "peers/room/ChatRoomSetup.h"

namespace peers {

namespace {

// The loopback media server streams its clips on audio SSRC 0x1000 + i and video SSRC 0x2000 + i
// (LoopbackMediaStarter): 320x240 H.264 and 24 kHz mono AAC. A listener is served by channel, so
// each microphone keeps its own speaker (the room's performer, with the id and name the rest of
// the world gives them) and only takes the clips' channels.
void playClipsOnMics(ChatRoomSetup& room, uint16_t mediaPort) {
  for (auto& mic : room.mics) {
    const int i = mic.index;
    mic.audioChannelId = 0x1000 + i;
    mic.videoChannelId = 0x2000 + i;
  }
  announceFixtureClipMedia(room, mediaPort);
  room.mediaServers.clear();
}

}  // namespace

void addRoomPeers(PeerHost& host, std::optional<uint16_t> clipMediaPort) {
  addRoomPeers(host, demoRooms(), clipMediaPort);
}

void addRoomPeers(PeerHost& host, std::vector<ChatRoomSetup> rooms, std::optional<uint16_t> clipMediaPort,
                  std::chrono::milliseconds chatterEvery) {
  if (clipMediaPort) {
    for (auto& room : rooms) playClipsOnMics(room, *clipMediaPort);
  }
  auto chat = std::make_unique<ChatServer>(rooms);
  chat->startChatter(chatterEvery);
  std::vector<RoomQueryServer::RoomEntry> entries;
  for (const auto& room : rooms) entries.push_back({room.roomId, "127.0.0.1", chat->port()});
  auto query = std::make_unique<RoomQueryServer>(entries);
  query->setWorldGiftEvery(3);
  host.add(std::move(chat));
  host.add(std::move(query));
}

}  // namespace peers
