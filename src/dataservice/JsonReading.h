#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

// The four ways a record reads a value of a reply. Each takes the value itself (null
// pointer for an absent key) or an object and its key.
class JsonReading {
 public:
  using Json = nlohmann::ordered_json;

  // The value of `key` when `object` is an object holding it; null otherwise.
  static const Json* member(const Json* object, std::string_view key);

  // Each reading refuses a value of the wrong kind (a list or an object) as it refuses an
  // absent one: the server's structure never shows up as a field's text.
  //
  // whole: the value as it comes; absent, null or a list/object stays absent. A number or
  // a boolean is written as text, as the text reading does.
  static std::optional<std::string> whole(const Json* value);
  // text: "" for absent, null or a list/object, a text unchanged, a number in decimal,
  // true/false as "1"/"0".
  static std::string text(const Json* value);
  // boolean: a number is true when not zero; a text when, after leading blanks, an
  // optional sign and leading zeros, it begins with Y, y, T, t or a digit 1 to 9; false
  // for anything else.
  static bool boolean(const Json* value);
  // integer: the leading decimal integer of a text (0 when none), or a number's value;
  // 0 for anything else.
  static int64_t integer(const Json* value);

  // The same readings on text, shared with the stores.
  static bool booleanOfText(std::string_view text);
  static int64_t integerOfText(std::string_view text);

  static std::optional<std::string> whole(const Json& object, std::string_view key) {
    return whole(member(&object, key));
  }
  static std::string text(const Json& object, std::string_view key) { return text(member(&object, key)); }
  static bool boolean(const Json& object, std::string_view key) { return boolean(member(&object, key)); }
  static int64_t integer(const Json& object, std::string_view key) { return integer(member(&object, key)); }
};
