/*
 * Plain record of three text fields, default-built empty or filled from one JSON object.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// One top payer of a room.
struct RoomFansItem {
  std::string fansNickName;
  // Held as text, not as a number.
  std::string fansCoinsNumber;
  std::string fansNickNameId;

  RoomFansItem() = default;
  explicit RoomFansItem(const nlohmann::ordered_json& dict);
  static RoomFansItem roomFansItemWithDictionary(const nlohmann::ordered_json& dict) { return RoomFansItem(dict); }
};
