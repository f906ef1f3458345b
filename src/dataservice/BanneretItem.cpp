/*
 * Fills one nobility level from a JSON dictionary; levelName is read from the key "levelname", all
 * lower case.
 */
#include "dataservice/BanneretItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

BanneretItem::BanneretItem(const nlohmann::ordered_json& dict)
    : carimg(JsonReading::whole(dict, "carimg")),
      carname(JsonReading::whole(dict, "carname")),
      level(JsonReading::whole(dict, "level")),
      levelName(JsonReading::whole(dict, "levelname")) {}
