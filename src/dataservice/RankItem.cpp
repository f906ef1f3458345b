#include "dataservice/RankItem.h"

#include <nlohmann/json.hpp>

#include "foundation/StringAdditions.h"

namespace {

const nlohmann::json* member(const nlohmann::json& dict, const char* key) {
  if (!dict.is_object()) return nullptr;
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : &*it;
}

}  // namespace

RankItem RankItem::itemWithDictionary(const nlohmann::json& dict) {
  RankItem item;
  const std::string rank = stringWithObject(member(dict, "rank"));
  item.rankImgString = "index_weekRankMark_" + rank;
  item.roomRankImgString = "room_weekRankMark_" + rank;
  item.rankGiftUrl = stringWithObject(member(dict, "gifturl"));
  return item;
}
