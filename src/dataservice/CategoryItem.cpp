/*
 * Fills a category from one JSON object, reading its text fields first and then building one tab
 * item per element of its tab list.
 */
#include "dataservice/CategoryItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

CategoryItem::CategoryItem(const nlohmann::ordered_json& dict) {
  using R = JsonReading;
  categoryId = R::text(dict, "cat_id");
  categoryName = R::text(dict, "cat_name");
  categoryIconUrl = R::text(dict, "iconurl");
  categoryUrl = R::text(dict, "cat_url");
  categoryOnlineInfo = R::text(dict, "online");
  categoryType = R::text(dict, "cat_type");
  categoryWebPageUrl = R::text(dict, "url");
  categoryIconId = R::text(dict, "iconid");
  // The tabs come last so that each one gets this category's id.
  if (const auto* tabs = R::member(&dict, "tablist"); tabs && tabs->is_array()) {
    // Created before the loop, so an empty "tablist" gives a vector with no tabs, while a missing
    // one leaves the optional unset.
    categoryIndexTabsArray.emplace();
    for (const auto& tab : *tabs) categoryIndexTabsArray->emplace_back(tab, categoryId);
  }
}
