#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// One tab of a tabbed home category.
struct IndexTabsItem {
  std::string indexTabs_cId;  // the owning category's id
  std::string indexTabs_id;
  std::string indexTabs_title;
  std::string indexTabs_requestUrl;  // full list URL of the tab
  std::string indexTabs_layoutType;  // 1 hot list, 3 web page
  std::string indexTabs_dataType;

  IndexTabsItem() = default;
  IndexTabsItem(const nlohmann::ordered_json& dict, const std::string& categoryId);
  static IndexTabsItem indexTabsItemWithDictionary(const nlohmann::ordered_json& dict, const std::string& categoryId) {
    return IndexTabsItem(dict, categoryId);
  }
};
