#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/IndexTabsItem.h"

// One home category of the drawer.
struct CategoryItem {
  std::string categoryId;
  std::string categoryName;
  std::string categoryIconUrl;
  std::string categoryUrl;  // full list URL of the category's rooms
  std::string categoryOnlineInfo;
  std::optional<std::vector<IndexTabsItem>> categoryIndexTabsArray;  // none unless "tablist" is a list
  std::string categoryType;                                          // "0" room list, "1" tabbed index, "2" web page
  std::string categoryWebPageUrl;
  std::string categoryIconId;

  CategoryItem() = default;
  explicit CategoryItem(const nlohmann::ordered_json& dict);
  static CategoryItem categoryItemWithDictionary(const nlohmann::ordered_json& dict) { return CategoryItem(dict); }

  std::string description() const { return "categoryID = " + categoryId; }
};
