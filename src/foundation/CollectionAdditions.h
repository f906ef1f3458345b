#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

// Tolerant access to what JSON replies hold: reply readers test a value's
// kind before use and read array positions without going out of range.

// True when the value exists and is an object / an array (null is neither).
bool isNSDictionary(const nlohmann::json* value);
bool isNSDictionary(const nlohmann::ordered_json* value);
bool isNSArray(const nlohmann::json* value);
bool isNSArray(const nlohmann::ordered_json* value);

// True when 0 <= index < the array's size; false for anything not an array.
bool containsIndex(const nlohmann::json& array, long index);
bool containsIndex(const nlohmann::ordered_json& array, long index);

// The element at index, or null when out of range or not an array.
const nlohmann::json* objectOrNilAtIndex(const nlohmann::json& array, long index);
const nlohmann::ordered_json* objectOrNilAtIndex(const nlohmann::ordered_json& array, long index);

template <typename T>
bool containsIndex(const std::vector<T>& array, long index) {
  return index >= 0 && static_cast<unsigned long>(index) < array.size();
}

template <typename T>
const T* objectOrNilAtIndex(const std::vector<T>& array, long index) {
  return containsIndex(array, index) ? &array[static_cast<size_t>(index)] : nullptr;
}

// No key: nothing happens. A value: stored under the key. No value: the key
// is removed. Works on any map-like container.
template <typename Map>
void setObjectOrNil(Map& map, const std::optional<typename Map::key_type>& key,
                    const std::optional<typename Map::mapped_type>& value) {
  if (!key) return;
  if (value) {
    map.insert_or_assign(*key, *value);
  } else {
    map.erase(*key);
  }
}
