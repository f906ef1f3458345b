/*
 * Turns a rank into two image names that differ only in prefix: rank 3 gives
 * "index_weekRankMark_3" and "room_weekRankMark_3". The gift address is copied as text.
 */
#include "dataservice/RankItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonMember.h"
#include "foundation/StringAdditions.h"

RankItem RankItem::itemWithDictionary(const nlohmann::json& dict) {
  RankItem item;
  const std::string rank = stringWithObject(jsonMember(dict, "rank"));
  item.rankImgString = "index_weekRankMark_" + rank;
  item.roomRankImgString = "room_weekRankMark_" + rank;
  item.rankGiftUrl = stringWithObject(jsonMember(dict, "gifturl"));
  return item;
}
