#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

// Why a reply body was not read.
enum class ReplyRefusal {
  kNone,
  kEmpty,
  kTooLarge,  // over ReplyLimits' size
  kNotUtf8,
  kTooDeep,  // nested deeper than ReplyLimits' depth
  kNotJson,  // not JSON, or neither an object nor an array at the top
};

// Reads a reply body into JSON, within ReplyLimits: no reply of any content makes the
// parse or a later recursive walk of its value unbounded.
class DataParser {
 public:
  // The body as JSON (an object or an array at the top); nothing when there are no
  // bytes, they are too many, not UTF-8, nested too deep, or not JSON (`why`, when
  // given, says which). Control and format characters are removed first, wherever
  // they stand.
  static std::optional<nlohmann::ordered_json> parseOpenAPIResult(std::string_view bytes, ReplyRefusal* why = nullptr);
  // Whether parseOpenAPIResult would read the body, without building its value.
  static ReplyRefusal refusalOf(std::string_view bytes);
  // "reply larger than 4194304 bytes", "reply is not JSON", ...; empty for kNone.
  static std::string describe(ReplyRefusal refusal);
  // The text without its characters of the Unicode classes Cc and Cf.
  static std::string removeUnescapedCharacter(std::string_view text);
  static bool isUtf8(std::string_view bytes);
};
