#pragma once

#include <nlohmann/json.hpp>

// The value of `key` when `dict` is an object holding it; null otherwise. For the records read
// from plain (unordered) JSON; JsonReading::member is the ordered replies' counterpart.
inline const nlohmann::json* jsonMember(const nlohmann::json& dict, const char* key) {
  if (!dict.is_object()) return nullptr;
  auto it = dict.find(key);
  return it == dict.end() ? nullptr : &*it;
}
