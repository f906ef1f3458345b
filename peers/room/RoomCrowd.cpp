#include "peers/room/RoomCrowd.h"

#include <array>
#include <string>

namespace peers {

namespace {

// The room roles' wire codes, rule 0 to 8.
constexpr std::array<uint8_t, 9> kRoleCodes = {0, 10, 30, 50, 95, 100, 120, 254, 255};
// Nobility: the top four bits of the attribute word whose bands give grades 1 to 6.
constexpr std::array<uint64_t, 6> kNobilityNibbles = {1, 4, 7, 10, 13, 15};
// Personal icons the client draws itself (ids 2093, 2094, 2097, 2100, 2106 less 2089).
constexpr std::array<uint64_t, 5> kPersonalIcons = {4, 5, 8, 11, 17};
constexpr std::array<const char*, 12> kFirst = {"小", "阿", "大", "老", "甜", "酷", "夜", "星", "风", "云", "月", "花"};
constexpr std::array<const char*, 16> kSecond = {"鱼", "猫", "熊", "兔", "鹿", "鹰", "狼", "虎",
                                                 "歌", "雪", "雨", "光", "豆", "米", "果", "糖"};
// The user-state word of a member who may chat; bit 0 cleared: forbidden to chat.
constexpr int kMayChat = 0x1BC26D7B;
constexpr int64_t kClientBrandIos = static_cast<int64_t>(16) << 25;

uint64_t attributesOf(size_t i) {
  uint64_t word = 0;
  if (i % 4 == 1) word |= static_cast<uint64_t>(1 + i % 7) << 35;  // red diamonds
  if (i % 5 == 2) word |= static_cast<uint64_t>(1 + i % 3) << 44;  // yellow VIP
  if (i % 6 == 3) word |= kNobilityNibbles[(i / 6) % kNobilityNibbles.size()] << 60;
  if (i % 8 == 5) word |= uint64_t{1} << 54;   // purple star
  if (i % 9 == 4) word |= uint64_t{1} << 53;   // celebrity star
  if (i % 10 == 7) word |= uint64_t{1} << 52;  // famous star
  if (i % 11 == 6) word |= kPersonalIcons[(i / 11) % kPersonalIcons.size()] << 13;
  return word;
}

}  // namespace

void addRoomCrowd(ChatRoomSetup& room, size_t count) {
  const int roomId = room.roomId;
  for (size_t i = 0; i < count; ++i) {
    ChatRoomMember m;
    const auto n = static_cast<int64_t>(i);
    if (i % 7 == 6) {
      // A guest: an id of eleven digits, a made-up name.
      m.userId = 90000000000 + static_cast<int64_t>(roomId) * 100 + n;
      m.name = "游客" + std::to_string(1000 + (static_cast<int64_t>(roomId) * 37 + n * 53) % 9000);
    } else {
      m.userId = 3000000 + static_cast<int64_t>(roomId) * 100 + n;
      m.name = std::string(kFirst[(i * 5 + static_cast<size_t>(roomId)) % kFirst.size()]) +
               kSecond[(i * 7 + static_cast<size_t>(roomId)) % kSecond.size()];
      if (i % 3 == 0) m.name += kSecond[(i / 3) % kSecond.size()];
      m.roleCode = i % 3 == 0 ? kRoleCodes[(i / 3) % kRoleCodes.size()] : 0;
      m.attributeWord = static_cast<int64_t>(attributesOf(i));
    }
    m.userState = i % 9 == 8 ? (kMayChat & ~1) : kMayChat;
    m.extWord = kClientBrandIos;
    if (i % 4 == 0) room.comingAndGoing.push_back(m.userId);
    room.members.push_back(std::move(m));
  }
}

}  // namespace peers
