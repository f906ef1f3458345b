/*
 * Fills one payer record from a JSON object, reading all three fields as text.
 */
#include "dataservice/RoomFansItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

RoomFansItem::RoomFansItem(const nlohmann::ordered_json& dict) {
  fansNickName = JsonReading::text(dict, "nickname");
  fansCoinsNumber = JsonReading::text(dict, "coins");
  fansNickNameId = JsonReading::text(dict, "kuvkuv_id");
}
