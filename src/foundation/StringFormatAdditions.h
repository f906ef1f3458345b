#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

// Further text helpers: durations, file sizes, fallbacks, substrings, white
// space and simple checks of user input.

// "HH:mm:ss" of a duration in seconds; a negative one counts as 0.
std::string stringFromTime(long long seconds);
// The same, but "mm:ss" when the hours are 0.
std::string trimHourStringFromTime(long long seconds);

// "<n>b" below 1 KiB, "<x.xx>M" from 1 MiB on, else "<whole KiB>.0kb".
std::string stringWithFormatedFileSize(long long bytes);

// "mm:ss" or "HH:mm:ss" as seconds since the start of that hour or day; 0 when
// the text is neither.
long long secondsValue(std::string_view text);

// stringWithObject of the value, or the fallback when that is empty.
std::string stringWithObject(const nlohmann::json* value, std::string_view originalString);

// The text between the end of the first `left` and the first `right` after it
// (from the start without `left`, to the end without `right`); nothing when
// that is empty.
std::optional<std::string> subStringBetweenLeftStr(std::string_view text, std::string_view left,
                                                   std::string_view right);

// Trimmed of white space and line ends; nothing when nothing is left.
std::optional<std::string> trimmedString(std::string_view text);
// Empty, or only white space and line ends.
bool isWhitespaceAndNewlines(std::string_view text);
// Empty, or only white space (a line end counts as content).
bool isEmptyOrWhitespace(std::string_view text);

// An 11-digit mobile number from 13000000001 up to, not including,
// 13000000001 + 5999999998 (read as the text's leading integer).
bool isNmuberString(std::string_view text);
// The text contains "@".
bool isEmailString(std::string_view text);

// The leading integer of a text as the platform read it: leading blanks, an
// optional sign, digits; 0 when there are none; clamped to 64 bits.
long long longLongValue(std::string_view text);
