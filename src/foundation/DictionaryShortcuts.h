#pragma once

#include <cstdint>
#include <limits>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// Typed reads of one key of a JSON object (a reply's dictionary) that never throw. Stateless;
// any thread. A missing key, a non-object, or a value that cannot give the kind asked for
// gives the default. A number gives its reading; a text gives the reading of its leading
// numeric part, as the platform's text-to-number conversions do ("12abc" is 12, "abc" is 0).
namespace dict {

using Json = nlohmann::ordered_json;

// The platform's not-found marker.
constexpr int64_t kNotFound = std::numeric_limits<int64_t>::max();

float floatForKey(const Json& object, const std::string& key, float defaultValue = 0);
double doubleForKey(const Json& object, const std::string& key, double defaultValue = 0);
int64_t integerForKey(const Json& object, const std::string& key, int64_t defaultValue = 0);
uint64_t unsignedIntegerForKey(const Json& object, const std::string& key, uint64_t defaultValue = 0);
int64_t integerOrNotFoundForKey(const Json& object, const std::string& key);
uint64_t unsignedIntegerOrNotFoundForKey(const Json& object, const std::string& key);
int64_t longLongForKey(const Json& object, const std::string& key);
uint64_t unsignedLongLongForKey(const Json& object, const std::string& key);

// A number or a text gives its boolean reading (a text is true when, after blanks, signs
// and leading zeros, it starts with Y, y, T, t or a digit 1 to 9); any other value present,
// JSON null included, gives true; a missing key gives false.
bool boolForKey(const Json& object, const std::string& key);

// The value when it is of that kind, else nothing.
const Json* numberForKey(const Json& object, const std::string& key);
const Json* arrayForKey(const Json& object, const std::string& key);
const Json* dictionaryForKey(const Json& object, const std::string& key);

// A text unchanged; nothing for null or a missing key; any other value's printed form
// (a number's decimal text, true as "1" and false as "0", lists and objects as JSON).
std::optional<std::string> stringForKey(const Json& object, const std::string& key);
std::string stringForKey(const Json& object, const std::string& key, const std::string& defaultValue);
std::string stringOrEmptyStringForKey(const Json& object, const std::string& key);

// Copies the value of `key` from `source` into `target` when `source` has it.
void checkDictionarySetObjectForKey(Json& target, const Json& source, const std::string& key);

}  // namespace dict
