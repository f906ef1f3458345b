#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

// Small text operations shared by the whole client. All text is UTF-8; where
// the platform counted UTF-16 code units, these count them too.

// Text of any JSON value: nothing or null gives "", a text is copied, a
// number gives its decimal text, a boolean "1" or "0", a list or an object "" (the
// wrong kind of value reads as none).
std::string stringWithObject(const nlohmann::json* value);
std::string stringWithObject(const nlohmann::json& value);
std::string stringWithObject(const nlohmann::ordered_json* value);
std::string stringWithObject(const nlohmann::ordered_json& value);

// A count for a badge: nothing gives "", below 1000000 the number,
// otherwise "999999+".
std::string stringWithNum(std::optional<long long> value);

// True for nothing, the empty text and text made only of white space and
// line ends (Unicode's, not only ASCII's).
bool isBlankString(const std::optional<std::string_view>& text);

// Display length: (UTF-16 code units + characters in U+4E00..U+9FA5) / 2.
double chineseLength(std::string_view text);

// Non-zero bytes of the text in UTF-16: a code unit with both bytes non-zero
// counts 2, any other counts 1.
long getChineseStringLength(std::string_view text);

// The URL with the first query element "name=..." removed (the "?" too when
// nothing is left); unchanged when there is no such element.
std::string stringbyDeletingUrlParameter(std::string_view url, std::string_view name);

// A new random UUID, 36 characters, upper-case hex with hyphens (platform::Uuid::generate).
std::string stringWithUUIDGenerated();

// Percent escapes decoded as UTF-8 ("+" stays "+"). Nothing when an escape is
// malformed or the result is not valid UTF-8.
std::optional<std::string> stringByRemovingPercentEncoding(std::string_view text);
