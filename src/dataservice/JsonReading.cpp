/*
 * Turns loosely typed reply values into text, flags and whole numbers, with a fallback for an
 * absent or mismatched one. The boolean and integer readings switch on the value's JSON kind and
 * pass strings to the OfText parsers, which judge the start of the text and ignore what follows.
 */
#include "dataservice/JsonReading.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "foundation/StringAdditions.h"

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
}  // namespace

// The result points into the given document, so it must not outlive it. Accepting a null object
// lets lookups be chained.
const JsonReading::Json* JsonReading::member(const Json* object, std::string_view key) {
  if (!object || !object->is_object()) return nullptr;
  auto it = object->find(key);
  return it == object->end() ? nullptr : &*it;
}

std::optional<std::string> JsonReading::whole(const Json* value) {
  // Ruled out before the text reading, which answers "" for these and would blur absent with
  // empty.
  if (!value || value->is_null() || value->is_structured()) return std::nullopt;
  return text(value);
}

std::string JsonReading::text(const Json* value) { return stringWithObject(value); }

bool JsonReading::booleanOfText(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < s.size() && s[i] == '0') ++i;
  // "-000" ends here as false. "+007" stops at the 7 and is true; "0.5" stops at the point and is
  // false.
  if (i >= s.size()) return false;
  const char c = s[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

int64_t JsonReading::integerOfText(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && isBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    const int digit = s[i] - '0';
    // Tested before multiplying, because signed overflow is undefined. For a last digit of 8 the
    // limit is 922337203685477579, so "9223372036854775808" stops at the maximum.
    if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<int64_t>::min() : kMax;  // saturate
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

bool JsonReading::boolean(const Json* value) {
  if (!value || value->is_null()) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number()) return value->get<double>() != 0.0;
  if (value->is_string()) return booleanOfText(value->get_ref<const std::string&>());
  return false;
}

int64_t JsonReading::integer(const Json* value) {
  if (!value || value->is_null()) return 0;
  if (value->is_boolean()) return value->get<bool>() ? 1 : 0;
  if (value->is_number_integer()) return value->get<int64_t>();
  if (value->is_number_unsigned()) {
    const uint64_t u = value->get<uint64_t>();
    return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                          : static_cast<int64_t>(u);
  }
  if (value->is_number_float()) {
    const double d = value->get<double>();
    if (!std::isfinite(d)) return 0;
    // Both bounds lie just inside the int64_t range (about 9.223e18), which keeps the cast below
    // defined. The cast drops the fraction: -3.9 becomes -3.
    if (d >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
  }
  if (value->is_string()) return integerOfText(value->get_ref<const std::string&>());
  return 0;
}
