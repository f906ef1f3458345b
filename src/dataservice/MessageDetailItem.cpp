/*
 * Copies one notice from JSON into text fields, where the keys differ from the field names, such
 * as "img" for the icon and "act_id" for the active id.
 */
#include "dataservice/MessageDetailItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

MessageDetailItem::MessageDetailItem(const nlohmann::ordered_json& dict) {
  messageId = JsonReading::text(dict, "notice_id");
  messageIconUrl = JsonReading::text(dict, "img");
  messageContent = JsonReading::text(dict, "content");
  messageType = JsonReading::text(dict, "act_type");
  messageParam = JsonReading::text(dict, "param");
  messageTime = JsonReading::text(dict, "timestamp");
  messageActiveId = JsonReading::text(dict, "act_id");
}
