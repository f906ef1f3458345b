#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// A rectangle in points (origin and size).
struct RectD {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const RectD&) const = default;
};

// One prize of the lottery board, and the answer of a draw. Each source holds only
// some of the keys; the others keep their defaults.
struct LuckyDrawGiftItem {
  bool isRedDiamondPrize = false;
  std::string PrizeName;
  std::string imageName;  // "prize_normal" + the prize id
  std::string prizeLevel;
  std::string lotterypPrizeID;  // the prize won
  std::string eggCount;
  RectD prizeFrame;

  LuckyDrawGiftItem() = default;
  explicit LuckyDrawGiftItem(const nlohmann::ordered_json& dict);
  static LuckyDrawGiftItem getPrizeInfoItemWith(const nlohmann::ordered_json& dict) { return LuckyDrawGiftItem(dict); }

  // "{{x,y},{w,h}}"; anything that does not read gives zeros where it fails.
  static RectD rectFromString(const std::string& text);
};
