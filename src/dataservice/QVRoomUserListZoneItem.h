/*
 * Pairs a room user's id with the text of the portrait, so that a picture can be matched to its
 * user.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// The picture of one room user.
struct QVRoomUserListZoneItem {
  std::string zoneUserid;
  std::string zoneUserportrait;

  QVRoomUserListZoneItem() = default;
  explicit QVRoomUserListZoneItem(const nlohmann::ordered_json& dict);
  static QVRoomUserListZoneItem roomUserListZoneInfoWithDictionary(const nlohmann::ordered_json& dict) {
    return QVRoomUserListZoneItem(dict);
  }
};
