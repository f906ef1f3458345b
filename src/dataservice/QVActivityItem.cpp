/*
 * Maps one JSON entry to text fields. Several keys differ from the field names, and two are easily
 * swapped: "act_type" fills activityWebProtocol, while "type" fills activityPosition. Flags such
 * as "isqualif" stay text and are not interpreted here.
 */
#include "dataservice/QVActivityItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

QVActivityItem::QVActivityItem(const nlohmann::ordered_json& dict) {
  activityImage = JsonReading::text(dict, "img");
  activityWebProtocol = JsonReading::text(dict, "act_type");
  activityPosition = JsonReading::text(dict, "type");
  activityTextDescription = JsonReading::text(dict, "desc");
  activityIsQualif = JsonReading::text(dict, "isqualif");
  activityName = JsonReading::text(dict, "activity_title");
  activityId = JsonReading::text(dict, "activity_id");
  activityTaskFlag = JsonReading::text(dict, "user_task_flag");
  with_Coin = JsonReading::text(dict, "with_coin");
  activityBtnTitle = JsonReading::text(dict, "btn_desc");
  activityToast = JsonReading::text(dict, "toast");
}
