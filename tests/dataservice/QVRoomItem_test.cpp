/*
 * Pins how a room item is filled from a binary room query answer or from JSON, how it steps
 * through its cqs servers, and when two items count as equal. Ids and ports are kept as text
 * whatever type they arrive in.
 */
#include "dataservice/QVRoomItem.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "foundation/STRU_CL_ROOM_INFO_V2.h"

namespace {

STRU_CL_ROOM_INFO_V2 entry(int roomId, const std::vector<uint8_t>& octets, uint16_t port) {
  STRU_CL_ROOM_INFO_V2 info;
  info.roomId = roomId;
  // The wire bytes as they arrive: the first octet is the least significant.
  info.casAddr = static_cast<uint32_t>(octets[0] | (octets[1] << 8) | (octets[2] << 16)) |
                 (static_cast<uint32_t>(octets[3]) << 24);
  info.casPort = port;
  return info;
}

TEST(QVRoomItem, ChatServerFromTheRoomQueryAnswer) {
  // The port is already in host order: 0x1F50 is 8016. A needless byte swap would give 0x501F, or
  // 20511.
  QVRoomItem a(entry(12345, {10, 0, 0, 1}, 0x1F50));
  ASSERT_TRUE(a.casSvrItem.has_value());
  EXPECT_EQ(a.casSvrItem->svrAddr, "10.0.0.1");
  EXPECT_EQ(a.casSvrItem->svrPort, "8016");
  EXPECT_EQ(a.roomId, "12345");
  EXPECT_FALSE(a.roomName.has_value());
  EXPECT_FALSE(a.cqsSvrItem.has_value());

  // The lowest int is written as a subtraction because 2147483648 does not fit an int literal.
  QVRoomItem b(entry(-2147483647 - 1, {192, 168, 0, 10}, 8080));
  EXPECT_EQ(b.casSvrItem->svrAddr, "192.168.0.10");
  EXPECT_EQ(b.casSvrItem->svrPort, "8080");
  EXPECT_EQ(b.roomId, "-2147483648");
}

// Only the room id decides, so a differing name is ignored. An empty or absent id equals nothing,
// not even the same object.
TEST(QVRoomItem, Equality) {
  QVRoomItem a, b, empty;
  a.roomId = "7";
  b.roomId = "7";
  b.roomName = "other";
  EXPECT_TRUE(a.isEqualToItem(b));
  empty.roomId = "";
  EXPECT_FALSE(empty.isEqualToItem(empty));
  QVRoomItem absent;
  EXPECT_FALSE(absent.isEqualToItem(absent));
  QVRoomItem c;
  c.roomId = "8";
  EXPECT_FALSE(a.isEqualToItem(c));
}

TEST(QVRoomItem, FromJson) {
  auto room = QVRoomItem::roomItemWithDictionary(nlohmann::json{
      {"room_id", 99},
      {"room_name", "名字"},
      {"online", 12},
      {"cas_addr", "1.2.3.4"},
      {"cas_port", 9000},
      {"cqs_list", {{{"address", "a"}, {"port", "1"}}, {{"address", "b"}, {"port", 2}}, {{"address", "c"}}}},
      {"song", "true"},
      {"room_desc", nullptr}});
  EXPECT_EQ(room->roomId, "99");
  EXPECT_EQ(room->roomName, "名字");
  EXPECT_EQ(room->userNumber, "12");
  // A null description and a missing alert both become empty text, while a missing password stays
  // without a value, which is what isLock reports as unlocked.
  EXPECT_EQ(room->roomDesc, "");
  EXPECT_EQ(room->alert, "");
  EXPECT_FALSE(room->roomPwd.has_value());
  EXPECT_EQ(room->casSvrItem->svrAddr, "1.2.3.4");
  EXPECT_EQ(room->casSvrItem->svrPort, "9000");
  ASSERT_TRUE(room->cqsSvrItem.has_value());
  EXPECT_EQ(room->cqsSvrItem->svrAddr, "a");
  EXPECT_TRUE(room->isInRequestSongType);
  EXPECT_FALSE(room->isLock());
  room->getCqsServerItem();
  // Loading selects "a"; each call moves one on, so the next two calls pass "c" and return to "a".
  EXPECT_EQ(room->cqsSvrItem->svrAddr, "b");
  EXPECT_EQ(room->cqsSvrItem->svrPort, "2");
  room->getCqsServerItem();
  room->getCqsServerItem();
  EXPECT_EQ(room->cqsSvrItem->svrAddr, "a");  // round robin wraps

  // An empty object still yields a chat server with empty text, but no cqs server, so callers must
  // test the latter.
  QVRoomItem bare(nlohmann::json::object());
  EXPECT_FALSE(bare.cqsSvrItem.has_value());
  EXPECT_TRUE(bare.casSvrItem.has_value());
  EXPECT_EQ(bare.casSvrItem->svrAddr, "");
}

TEST(QVRoomItem, SongFlag) {
  const std::vector<std::pair<nlohmann::json, bool>> cases = {
      {"1", true}, {"true", true}, {"YES", true}, {"0", false}, {"", false}, {"false", false}, {1, true}};
  for (const auto& [value, expected] : cases) {
    QVRoomItem r(nlohmann::json{{"song", value}});
    EXPECT_EQ(r.isInRequestSongType, expected) << value.dump();
  }
  QVRoomItem missing(nlohmann::json::object());
  EXPECT_FALSE(missing.isInRequestSongType);
}

}  // namespace
