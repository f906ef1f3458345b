/*
 * Gives bounds-checked and kind-checked access to JSON values. Both the sorted and the
 * insertion-ordered JSON type go through the same two templates, so the rules stay equal for the
 * two.
 */
#include "foundation/CollectionAdditions.h"

#include <nlohmann/json.hpp>

namespace {

template <typename Json>
bool Contains(const Json& array, long index) {
  // The kind test matters because size() also counts an object's members and is 1 for a scalar:
  // without it, index 1 of a two-member object would pass.
  return array.is_array() && index >= 0 && static_cast<unsigned long>(index) < array.size();
}

template <typename Json>
const Json* At(const Json& array, long index) {
  // The const operator[] does not check the range itself, so Contains must run first.
  return Contains(array, index) ? &array[static_cast<size_t>(index)] : nullptr;
}

}  // namespace

bool isNSDictionary(const nlohmann::json* value) { return value != nullptr && value->is_object(); }
bool isNSDictionary(const nlohmann::ordered_json* value) { return value != nullptr && value->is_object(); }
bool isNSArray(const nlohmann::json* value) { return value != nullptr && value->is_array(); }
bool isNSArray(const nlohmann::ordered_json* value) { return value != nullptr && value->is_array(); }

bool containsIndex(const nlohmann::json& array, long index) { return Contains(array, index); }
bool containsIndex(const nlohmann::ordered_json& array, long index) { return Contains(array, index); }

const nlohmann::json* objectOrNilAtIndex(const nlohmann::json& array, long index) { return At(array, index); }
const nlohmann::ordered_json* objectOrNilAtIndex(const nlohmann::ordered_json& array, long index) {
  return At(array, index);
}
