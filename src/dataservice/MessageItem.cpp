/*
 * Copies one notice category from JSON into text fields; "type" is the category's key and
 * "type_name" the name kept beside it.
 */
#include "dataservice/MessageItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

MessageItem::MessageItem(const nlohmann::ordered_json& dict) {
  messageId = JsonReading::text(dict, "notice_id");
  messageType = JsonReading::text(dict, "type");
  messageName = JsonReading::text(dict, "type_name");
  messageNum = JsonReading::text(dict, "num");
  messageContent = JsonReading::text(dict, "content");
  messageTimestamp = JsonReading::text(dict, "timestamp");
  messageIconUrl = JsonReading::text(dict, "icon");
}
