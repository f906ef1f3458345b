/*
 * Holds one winner's display values as text, built from a JSON object by the constructor or the
 * factory that wraps it.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// One lucky user or lottery winner.
struct LuckyStarItem {
  std::string kuvkuv_name;
  std::string red_diamond_level;
  std::string name;

  LuckyStarItem() = default;
  explicit LuckyStarItem(const nlohmann::ordered_json& dict);
  static LuckyStarItem categoryItemWithDictionary(const nlohmann::ordered_json& dict) { return LuckyStarItem(dict); }
};
