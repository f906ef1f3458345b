#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The pieces the chat board's scripts are built from. Every value that reaches a script either
// stands between apostrophes (escaped here) or is an id written unquoted (accepted only as
// digits), so no text a user or a server sent can end a string or add code.
namespace chat_script {

// `text` for a place between apostrophes: backslash, apostrophe, line feed and carriage return
// as \\ \' \n \r; every other control character (U+0000–U+001F, U+007F–U+009F) and the line
// separators U+2028 / U+2029 (which end a line inside a script) as \uXXXX. Bytes that are not
// UTF-8 are copied as they are; the page's engine shows them as U+FFFD.
std::string escaped(std::string_view text);

// The word written in base 2, most significant digit first, without leading zeros; 0 gives "".
std::string binary(uint64_t word);

// `name` percent-escaped as UTF-8 for a URL, every character outside A–Z a–z 0–9 - . _ ~
// escaped (so "!*'();:@&=+$,/?%#[]" are too); "" when `name` is not UTF-8.
std::string percentEscaped(std::string_view name);

// True when `id` is one or more ASCII digits (at most 20): the only ids placed unquoted.
bool isDigits(std::string_view id);

}  // namespace chat_script
