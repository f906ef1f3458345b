/*
 * Reads the six settings as text in the initializer list, which takes the place of the
 * empty-string defaults given in the declaration.
 */
#include "dataservice/PushSettingItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

PushSettingItem::PushSettingItem(const nlohmann::ordered_json& dict)
    : isOpen(JsonReading::text(dict, "is_open")),
      shake(JsonReading::text(dict, "shake")),
      ring(JsonReading::text(dict, "ring")),
      mdr(JsonReading::text(dict, "mdr")),
      mdrStart(JsonReading::text(dict, "mdr_start")),
      mdrEnd(JsonReading::text(dict, "mdr_end")) {}
