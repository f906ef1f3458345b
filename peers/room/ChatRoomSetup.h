#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RoomMediaRecords.h"

namespace peers {

// One member of a loopback room, as the chat server describes members.
struct ChatRoomMember {
  int64_t userId = 0;
  std::string name;            // UTF-8; sent as GB18030
  uint8_t roleCode = 0;        // 0, 10, 30, 50, 95, 100, 120, 254, 255
  int userState = 0x1BC26D7B;  // the default user-state word: may chat, not hidden
  int64_t attributeWord = 0;
  int64_t extWord = 0;  // bits 25-30: the member's client brand
};

// One occupied microphone.
struct ChatRoomMic {
  int16_t index = 0;
  int64_t speakerUserId = 0;
  int audioChannelId = 0;
  int videoChannelId = 0;
};

// One server of the media-server list.
struct ChatRoomMediaServer {
  uint16_t type = 39;
  int id = 0;
  uint8_t ispClass = 0;
  std::string address;
  uint16_t port = 0;
};

// Everything the loopback chat server knows about one room.
struct ChatRoomSetup {
  int roomId = 0;
  std::string name;      // UTF-8
  std::string password;  // UTF-8; empty: no password
  bool guestsAllowed = true;
  int roomProperty = 0;
  int roomStatus = 0x10;  // bit 4: the public chat is open
  std::string notice;     // UTF-8 room notice; empty: none
  std::vector<ChatRoomMember> members;
  std::vector<ChatRoomMic> mics;
  std::vector<int64_t> waitingUserIds;
  STRU_AUDIO_CONFIG_INFO audio;
  std::vector<STRU_VIDEO_CONFIG_INFO> videos;
  std::string mediaAddr = "127.0.0.1";
  uint16_t mediaPort = 0;
  std::vector<ChatRoomMediaServer> mediaServers;
  int flowerNumber = 3;                 // flowers each visitor may give
  std::vector<int64_t> comingAndGoing;  // members who leave and come back while the room is visited
};

// A small world for the demo: three rooms with members, three microphones with their media
// configurations, media servers and a password-protected room.
std::vector<ChatRoomSetup> demoRooms();

// Announces the loopback media server's fixture clips on the room's three microphones: 320x240
// H.264 at 25 frames a second and 24 kHz mono AAC, from 127.0.0.1:`mediaPort`.
void announceFixtureClipMedia(ChatRoomSetup& room, uint16_t mediaPort);

}  // namespace peers
