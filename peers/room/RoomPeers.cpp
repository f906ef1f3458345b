#include "peers/room/RoomPeers.h"

#include <chrono>
#include <memory>

#include "peers/ChatServer.h"
#include "peers/RoomQueryServer.h"

namespace peers {

void addRoomPeers(PeerHost& host) {
  const std::vector<ChatRoomSetup> rooms = demoRooms();
  auto chat = std::make_unique<ChatServer>(rooms);
  chat->startChatter(std::chrono::seconds(3));
  std::vector<RoomQueryServer::RoomEntry> entries;
  for (const auto& room : rooms) entries.push_back({room.roomId, "127.0.0.1", chat->port()});
  auto query = std::make_unique<RoomQueryServer>(entries);
  query->setWorldGiftEvery(3);
  host.add(std::move(chat));
  host.add(std::move(query));
}

}  // namespace peers
