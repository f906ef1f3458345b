#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// One week-rank badge of a user or of a home-list room.
struct RankItem {
  std::string rankImgString;      // "index_weekRankMark_" + rank
  std::string roomRankImgString;  // "room_weekRankMark_" + rank
  std::string rankGiftUrl;

  // From one element of "ranklist".
  static RankItem itemWithDictionary(const nlohmann::json& dict);
};
