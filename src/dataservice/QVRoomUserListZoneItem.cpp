/*
 * Reads a user's id from "kuvkuv_id" and the picture text from "portrait".
 */
#include "dataservice/QVRoomUserListZoneItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

QVRoomUserListZoneItem::QVRoomUserListZoneItem(const nlohmann::ordered_json& dict) {
  zoneUserid = JsonReading::text(dict, "kuvkuv_id");
  zoneUserportrait = JsonReading::text(dict, "portrait");
}
