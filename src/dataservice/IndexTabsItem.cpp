/*
 * Decodes one tab from its reply object, except for the category id, which the caller hands in;
 * absent keys leave empty texts.
 */
#include "dataservice/IndexTabsItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"

IndexTabsItem::IndexTabsItem(const nlohmann::ordered_json& dict, const std::string& categoryId)
    : indexTabs_cId(categoryId),
      indexTabs_id(JsonReading::text(dict, "id")),
      indexTabs_title(JsonReading::text(dict, "title")),
      indexTabs_requestUrl(JsonReading::text(dict, "tab_url")),
      indexTabs_layoutType(JsonReading::text(dict, "layout")),
      indexTabs_dataType(JsonReading::text(dict, "type")) {}
