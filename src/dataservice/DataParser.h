#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

// Reads a reply body into JSON.
class DataParser {
 public:
  // The body as JSON (an object or an array at the top); nothing when there are no
  // bytes, they are not UTF-8, or the text is not JSON. Control and format characters
  // are removed first, wherever they stand.
  static std::optional<nlohmann::ordered_json> parseOpenAPIResult(std::string_view bytes);
  // The text without its characters of the Unicode classes Cc and Cf.
  static std::string removeUnescapedCharacter(std::string_view text);
  static bool isUtf8(std::string_view bytes);
};
