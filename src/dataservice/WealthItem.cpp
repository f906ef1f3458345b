/*
 * Reads two balances as text; a reply that is not a JSON object leaves both strings empty.
 */
#include "dataservice/WealthItem.h"

#include <nlohmann/json.hpp>

#include "foundation/StringAdditions.h"

WealthItem::WealthItem(const nlohmann::json& dict) {
  if (!dict.is_object()) return;
  auto text = [&](const char* key) {
    auto it = dict.find(key);
    return stringWithObject(it == dict.end() ? nullptr : &*it);
  };
  kuvCoin = text("coins");
  kuvBean = text("peas");
}
