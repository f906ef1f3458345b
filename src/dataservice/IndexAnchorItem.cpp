/*
 * Decodes one performer from a reply object; the fields go through the text reading, so an absent
 * key leaves "" and a numeric id arrives as decimal text.
 */
#include "dataservice/IndexAnchorItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

IndexAnchorItem::IndexAnchorItem(const nlohmann::ordered_json& dict)
    : userID(JsonReading::text(dict, "kuvkuv_id")),
      userName(JsonReading::text(dict, "kuvkuv_name")),
      userIcon(JsonReading::text(dict, "face")),
      userIconHD(JsonReading::text(dict, "imgurl_hd")),
      roomId(JsonReading::text(dict, "room_id")),
      online(JsonReading::text(dict, "online")),
      isSubscribed(JsonReading::text(dict, "state") == "1") {}
