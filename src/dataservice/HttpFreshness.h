#pragma once

#include <optional>
#include <string_view>

// Reading the freshness headers of an HTTP reply, as RFC 9111 and RFC 9110 spell them and in no
// locale: the reply comes from a server, so a value that does not follow the grammar is ignored,
// never guessed at.
namespace httpfreshness {

// The longest max-age honoured (RFC 9111 5.2: a larger delta-seconds counts as 2^31).
inline constexpr double kMaxAgeCapSeconds = 2147483648.0;

// The max-age directive of a Cache-Control value, in seconds: "max-age=" followed by decimal
// digits (or the same in quotes). Nothing when the directive is absent or its value is not
// digits ("inf", "1e300", "-5", "0x10", "12.5").
std::optional<double> maxAgeSeconds(std::string_view cacheControl);

// An HTTP date in the preferred form, "Sun, 06 Nov 1994 08:49:37 GMT", as seconds since 1970.
// Nothing for any other text.
std::optional<double> imfFixdateSeconds(std::string_view text);

}  // namespace httpfreshness
