#pragma once

#include <optional>
#include <string>
#include <string_view>

// URL text helpers. The removal of one query parameter lives with the other
// text helpers (stringbyDeletingUrlParameter in StringAdditions.h).

// Percent-escapes the UTF-8 text: everything but ASCII letters, digits and
// "$&'#" becomes %XX (upper-case hex). With `alreadyPercentEscaped` the text
// is first unescaped (left as it is when it does not unescape). Nothing gives
// the empty text.
std::string urlEncodedUsingCFStringEncoding(const std::optional<std::string_view>& text,
                                            bool alreadyPercentEscaped = false);
std::string encodedUTF8String(const std::optional<std::string_view>& text);

// Every percent escape decoded as UTF-8; nothing when an escape is malformed
// or the bytes are not UTF-8.
std::optional<std::string> decodedUTF8String(std::string_view text);

// Appends a path component with one "/" at the seam when neither side has
// one (both stay when both have one). An empty component changes nothing; an
// empty base gives the component.
std::string stringByAppendingUrlComponent(std::string_view base, std::string_view component);

// Appends "?key=value", or "&key=value" when the text has a "?" already. The
// value and key are not escaped.
std::string stringByAppendingUrlParameter(std::string_view url, std::string_view value, std::string_view key);

// The text with `prefix` in front, unless it already starts with it.
std::string stringByAddPrefix(std::string_view text, std::string_view prefix);

// The URL's host ("scheme://[user@]host[:port]/...") replaced, every
// occurrence of it in the text, compared without case. Unchanged when no new
// host is given, the URL has no host, or nothing was replaced.
std::string stringByReplacingUrlHost(std::string_view url, const std::optional<std::string_view>& host);
inline std::string stringByReplaceUrlHost(std::string_view url, const std::optional<std::string_view>& host) {
  return stringByReplacingUrlHost(url, host);
}
