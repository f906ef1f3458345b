#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "foundation/SvrItem.h"

struct STRU_CL_ROOM_INFO_V2;

// The record of one room: built from the HTTP service's room lists, from a bare
// room id (links, pushes, history), or from an entry of the room-query answer,
// which carries the room's chat server. Shared by reference between the screen,
// the room state and the chat session. Absent texts differ from empty ones.
class QVRoomItem {
 public:
  std::optional<std::string> roomId;
  std::optional<std::string> roomPwd;  // typed by the user; never from JSON
  std::optional<std::string> roomName;
  std::optional<std::string> roomTime;  // last visit, seconds since 1970 as text
  std::optional<std::string> roomDesc;
  std::optional<std::string> micNum;
  std::optional<std::string> rProperty;
  std::optional<std::string> roomState;
  std::optional<std::string> roomType;
  std::optional<std::string> roomIcon;
  std::optional<std::string> userNumber;
  std::optional<SvrItem> casSvrItem;  // the room's chat server
  std::optional<SvrItem> cqsSvrItem;  // one room-query server of the room
  std::vector<SvrItem> cqsArray;      // the room's room-query servers (address and port)
  std::optional<std::string> alert;
  bool isInRequestSongType = false;

  QVRoomItem() = default;
  // Every keyed field of one JSON room, then the first room-query server.
  explicit QVRoomItem(const nlohmann::json& dict);
  // Only roomId and the chat server of one room-query answer entry.
  explicit QVRoomItem(const STRU_CL_ROOM_INFO_V2& info);

  static std::shared_ptr<QVRoomItem> roomItemWithDictionary(const nlohmann::json& dict);
  static std::shared_ptr<QVRoomItem> initWithRoomInfoV2(const STRU_CL_ROOM_INFO_V2& info);

  // Nothing sets it: always false.
  bool isLock() const { return false; }

  // Advances the round robin over cqsArray and sets cqsSvrItem; no change when
  // the list is empty.
  void getCqsServerItem();

  // True when this roomId is present, not empty and equal to the other's.
  bool isEqualToItem(const QVRoomItem& other) const;

  // One line of the fields, for traces.
  std::string description() const;

 private:
  uint64_t cqsIndex_ = 0;
};
