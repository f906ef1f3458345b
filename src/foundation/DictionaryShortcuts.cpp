/*
 * Reads single keys of a JSON object in three stages. valueOf finds the value or gives null, a
 * reading function or kind test converts or filters it, and the public function puts in its
 * default only when that yields nothing. Most public variants differ just in the default or the
 * result type. The pointer-returning readers hand out addresses inside the caller's object, not
 * copies.
 */
#include "foundation/DictionaryShortcuts.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "foundation/CLocaleNumbers.h"

namespace dict {

namespace {

const Json* valueOf(const Json& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  // The pointer is good only while the object stays unchanged: the ordered type keeps its members
  // in a vector, so adding a key can move them.
  return it == object.end() ? nullptr : &*it;
}

// A number's or a text's double reading; nothing for any other kind.
std::optional<double> doubleReading(const Json* value) {
  if (!value) return std::nullopt;
  // The library does not count a boolean as a number, so it needs its own branch.
  if (value->is_boolean()) return value->get<bool>() ? 1.0 : 0.0;
  if (value->is_number()) return value->get<double>();
  if (value->is_string()) return clocale::leadingDouble(value->get_ref<const std::string&>());
  return std::nullopt;
}

// Integers are read exactly: a large id must not pass through a double.
std::optional<int64_t> integerReading(const Json* value) {
  if (!value) return std::nullopt;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  // A value above the signed maximum wraps: 18446744073709551615 reads as -1. unsignedReading
  // therefore takes unsigned numbers itself before coming here.
  if (value->is_number_unsigned()) return static_cast<int64_t>(value->get<uint64_t>());
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_number_float()) {
    const double d = value->get<double>();
    // Casting a double outside the int64 range is undefined, so these three tests must precede the
    // cast. NaN and infinities give 0, and the limits, both 2^63 in size, saturate. What remains
    // is cut toward zero: -2.9 gives -2.
    if (!std::isfinite(d)) return 0;
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
  }
  // A text always gives a reading, 0 if it has no leading digits, so the caller's default is not
  // used for it. "1.9" gives 1.
  if (value->is_string()) return std::strtoll(value->get_ref<const std::string&>().c_str(), nullptr, 10);
  return std::nullopt;
}

std::optional<uint64_t> unsignedReading(const Json* value) {
  if (value && value->is_number_unsigned()) return value->get<uint64_t>();
  if (value && value->is_string()) {
    // A negative text wraps, as the platform's unsigned reading of a negative number does.
    return static_cast<uint64_t>(std::strtoll(value->get_ref<const std::string&>().c_str(), nullptr, 10));
  }
  // The remaining kinds share the signed rules and then wrap, so a JSON -1 becomes
  // 18446744073709551615. An empty reading is passed on as empty to let the default apply.
  const auto reading = integerReading(value);
  if (!reading) return std::nullopt;
  return static_cast<uint64_t>(*reading);
}

bool textBoolReading(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  while (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  while (i < text.size() && text[i] == '0') ++i;
  // Nothing left means blanks, signs and zeros only, so "00" is false. " -007" stops at 7 and is
  // true; "0.5" stops at the point and is false.
  if (i == text.size()) return false;
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

const Json* ofKind(const Json& object, const std::string& key, bool (Json::*test)() const noexcept) {
  const Json* value = valueOf(object, key);
  // The null check comes first because the test is a member function called through the pointer.
  return value && (value->*test)() ? value : nullptr;
}

}  // namespace

float floatForKey(const Json& object, const std::string& key, float defaultValue) {
  const auto reading = doubleReading(valueOf(object, key));
  return reading ? static_cast<float>(*reading) : defaultValue;
}

double doubleForKey(const Json& object, const std::string& key, double defaultValue) {
  return doubleReading(valueOf(object, key)).value_or(defaultValue);
}

int64_t integerForKey(const Json& object, const std::string& key, int64_t defaultValue) {
  return integerReading(valueOf(object, key)).value_or(defaultValue);
}

uint64_t unsignedIntegerForKey(const Json& object, const std::string& key, uint64_t defaultValue) {
  return unsignedReading(valueOf(object, key)).value_or(defaultValue);
}

int64_t integerOrNotFoundForKey(const Json& object, const std::string& key) {
  // The marker also comes back for a value without an integer reading, such as null or a list, and
  // a stored value equal to the marker cannot be told from a missing one.
  return integerForKey(object, key, kNotFound);
}

uint64_t unsignedIntegerOrNotFoundForKey(const Json& object, const std::string& key) {
  return unsignedIntegerForKey(object, key, static_cast<uint64_t>(kNotFound));
}

int64_t longLongForKey(const Json& object, const std::string& key) { return integerForKey(object, key, 0); }

uint64_t unsignedLongLongForKey(const Json& object, const std::string& key) {
  return unsignedIntegerForKey(object, key, 0);
}

bool boolForKey(const Json& object, const std::string& key) {
  const Json* value = valueOf(object, key);
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  // Any non-zero number is true, fractions such as 0.5 included.
  if (value->is_number()) return value->get<double>() != 0;
  if (value->is_string()) return textBoolReading(value->get_ref<const std::string&>());
  return true;
}

const Json* numberForKey(const Json& object, const std::string& key) {
  const Json* value = valueOf(object, key);
  // Booleans pass as numbers here, so a caller cannot assume that is_number() holds for the
  // result.
  return value && (value->is_number() || value->is_boolean()) ? value : nullptr;
}

const Json* arrayForKey(const Json& object, const std::string& key) { return ofKind(object, key, &Json::is_array); }

const Json* dictionaryForKey(const Json& object, const std::string& key) {
  return ofKind(object, key, &Json::is_object);
}

std::optional<std::string> stringForKey(const Json& object, const std::string& key) {
  const Json* value = valueOf(object, key);
  if (!value || value->is_null()) return std::nullopt;
  // Texts must leave before dump(), which would add quotes and escapes; booleans likewise, since
  // dump() would print true rather than 1.
  if (value->is_string()) return value->get<std::string>();
  if (value->is_boolean()) return value->get<bool>() ? "1" : "0";
  return value->dump();
}

std::string stringForKey(const Json& object, const std::string& key, const std::string& defaultValue) {
  // A JSON null gets the default too, just like a missing key.
  return stringForKey(object, key).value_or(defaultValue);
}

std::string stringOrEmptyStringForKey(const Json& object, const std::string& key) {
  return stringForKey(object, key, std::string());
}

void checkDictionarySetObjectForKey(Json& target, const Json& source, const std::string& key) {
  const Json* value = valueOf(source, key);
  if (!value) return;
  // Indexing by key throws on a list or scalar, so such a target is left as it is. A null target
  // is let through because indexing turns it into an object.
  if (!target.is_object() && !target.is_null()) return;
  // Replaces a value already there; a JSON null in the source is copied like any other value.
  target[key] = *value;
}

}  // namespace dict
