/*
 * Fills the three text fields from the JSON keys of the same names, through the shared text
 * reader.
 */
#include "dataservice/LuckyStarItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

LuckyStarItem::LuckyStarItem(const nlohmann::ordered_json& dict) {
  kuvkuv_name = JsonReading::text(dict, "kuvkuv_name");
  red_diamond_level = JsonReading::text(dict, "red_diamond_level");
  name = JsonReading::text(dict, "name");
}
