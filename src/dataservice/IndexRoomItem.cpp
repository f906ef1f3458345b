/*
 * Decodes one room of a reply: mostly texts, two flags derived from numbers, and the badges, which
 * RankItem builds from plain rather than ordered JSON. An empty object still gives a room, with
 * empty texts and false flags.
 */
#include "dataservice/IndexRoomItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

IndexRoomItem::IndexRoomItem(const nlohmann::ordered_json& dict) {
  using R = JsonReading;
  index_roomId = R::text(dict, "roomid");
  index_roomName = R::text(dict, "roomname");
  index_anchorId = R::text(dict, "kuvkuv_id");
  index_anchorIcon = R::text(dict, "imgurl");
  index_anchorIconHD = R::text(dict, "imgurl_hd");
  index_roomOnline = R::text(dict, "online");
  index_anchorName = R::text(dict, "nickname");
  index_roomIcon = R::text(dict, "roomface");
  // Goes through text first, so 1 and "1" both count; a missing "micnum" becomes "", which reads 0
  // and leaves the flag false.
  isSingleRoom = R::integerOfText(R::text(dict, "micnum")) == 1;
  isNewAnchor = R::integer(dict, "rookie") == 1;
  index_activityStartTime = R::text(dict, "starttime");
  index_activityDuration = R::text(dict, "time");
  index_activityWebUrl = R::text(dict, "url");
  index_activityType = R::text(dict, "type");
  if (const auto* ranks = R::member(&dict, "ranklist"); ranks && ranks->is_array()) {
    for (const auto& rank : *ranks) {
      // A badge that is not an object still takes its place, with empty texts.
      rankList.push_back(
          RankItem::itemWithDictionary(rank.is_object() ? nlohmann::json(rank) : nlohmann::json::object()));
    }
  }
}
