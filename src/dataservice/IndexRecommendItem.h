#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/IndexRoomItem.h"

// A colour with components from 0 to 1.
struct RGBAColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  bool operator==(const RGBAColor&) const = default;
};

// One section of the hot index.
struct IndexRecommendItem {
  std::string sectionTitle;
  std::string sectionId;
  std::string sectionOrder;
  std::string sectionIconId;
  std::optional<std::vector<IndexRoomItem>> lists;  // none when "list" holds no element
  RGBAColor sectionColor;                           // black unless "cat_color" says otherwise

  IndexRecommendItem() = default;
  explicit IndexRecommendItem(const nlohmann::ordered_json& dict);
  static IndexRecommendItem indexRecommendItemWithDict(const nlohmann::ordered_json& dict) {
    return IndexRecommendItem(dict);
  }

  // "r,g,b" (0 to 255 each): sets the colour when the text has three parts or more;
  // fewer parts leave it unchanged.
  void cofingColorWithStr(const std::string& text);
};
