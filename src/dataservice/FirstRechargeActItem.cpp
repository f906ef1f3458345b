/*
 * Fills the record from a JSON object, reading each member as text from one key. Keys and members
 * differ in name: "type" fills firstRechargePosition and "isqualif" fills isFirstRechargeUser.
 */
#include "dataservice/FirstRechargeActItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

FirstRechargeActItem::FirstRechargeActItem(const nlohmann::ordered_json& dict) {
  firstRechargeImage = JsonReading::text(dict, "img");
  firstRechargeAct = JsonReading::text(dict, "act_type");
  firstRechargePosition = JsonReading::text(dict, "type");
  firstRechargeTextDescription = JsonReading::text(dict, "desc");
  isFirstRechargeUser = JsonReading::text(dict, "isqualif");
  firstRechargeActivityName = JsonReading::text(dict, "activity_title");
  activity_id = JsonReading::text(dict, "activity_id");
}
