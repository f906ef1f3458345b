#pragma once

#include <string>
#include <string_view>

// The client's one percent-encoder. Every byte of the text that is neither an ASCII letter or
// digit nor one of `keptPunctuation` becomes "%XX" (upper-case hex); UTF-8 is escaped byte by
// byte. The callers differ only in what they keep:
// - a query or form element keeps the unreserved "-._~" (percentEncodeComponent);
// - a whole URL keeps every character a URL may hold, and the escapes already made in it
//   (ExistingEscapes::kKeep: "%" and two hex digits pass; a bare "%" is escaped);
// - the utility module's URL encoder keeps "$&'#".
enum class ExistingEscapes { kEncode, kKeep };

std::string percentEncode(std::string_view text, std::string_view keptPunctuation,
                          ExistingEscapes existing = ExistingEscapes::kEncode);

// A query or form element ("&", "=", "#", "+", "%", spaces and non-ASCII escaped).
std::string percentEncodeComponent(std::string_view text);
