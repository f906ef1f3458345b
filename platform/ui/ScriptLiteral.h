#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

// Building page scripts from values, for pages whose engine cannot take arguments as values
// (prefer WebView::callScriptFunction where it can).

// `text` as a double-quoted JavaScript string literal that yields exactly `text`: quotes and
// backslashes escaped, every control character (U+0000–U+001F, U+007F–U+009F) and the line
// separators U+2028 / U+2029 written as \uXXXX, and "</" written as "<\/" so the literal may
// also stand inside an HTML script element. Bytes that are not UTF-8 become U+FFFD.
std::string quotedScriptString(std::string_view text);

// `id` as an unquoted number in a script: only when it is one or more ASCII digits (at most 15,
// so it stays an exact JavaScript number); nothing otherwise.
std::optional<std::string> unquotedScriptId(std::string_view id);

}  // namespace platform::ui
