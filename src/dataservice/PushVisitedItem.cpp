/*
 * Fills the report from one JSON object. The key spelling is mixed: "pushId" and "actionId", but
 * "kuvkuv_id" and "act_id".
 */
#include "dataservice/PushVisitedItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

PushVisitedItem::PushVisitedItem(const nlohmann::ordered_json& dict) {
  push_id = JsonReading::text(dict, "pushId");
  action_id = JsonReading::text(dict, "actionId");
  params = JsonReading::text(dict, "params");
  kuvkuv_id = JsonReading::text(dict, "kuvkuv_id");
  act_id = JsonReading::text(dict, "act_id");
}
