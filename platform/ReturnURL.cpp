/*
 * Splits a return URL into scheme, host and decoded fields, and builds a URL back from them. A
 * path between host and query is dropped on parsing and text() writes "/?" in its place, so a
 * round trip keeps just the scheme, the host and the fields.
 */
#include "platform/ReturnURL.h"

#include <cstdio>

namespace platform {

namespace {

std::string percentEncode(const std::string& text) {
  std::string out;
  // Unsigned, so that a byte above 0x7F gives two hex digits: 0xE9 becomes %E9, where a signed
  // char would widen to a negative int and print more.
  for (const unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string percentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // An escape needs two hex digits after the percent sign: %41 gives 4 * 16 + 1 = 65, the letter
    // A. A cut-off or malformed one, such as %4 at the end, is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hexValue(text[i + 1]);
      const int lo = hexValue(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace

std::optional<ReturnURL> ReturnURL::parse(const std::string& url) {
  const auto schemeEnd = url.find("://");
  if (schemeEnd == std::string::npos || schemeEnd == 0) return std::nullopt;
  ReturnURL parsed;
  parsed.scheme = url.substr(0, schemeEnd);
  const std::string rest = url.substr(schemeEnd + 3);
  parsed.host = rest.substr(0, rest.find_first_of("/?"));
  const auto query = rest.find('?');
  if (query == std::string::npos) return parsed;
  const std::string pairs = rest.substr(query + 1);
  size_t start = 0;
  while (start <= pairs.size()) {
    const size_t end = std::min(pairs.find('&', start), pairs.size());
    const std::string pair = pairs.substr(start, end - start);
    if (const auto eq = pair.find('='); eq != std::string::npos) {
      // Decoding waits until the text is split at & and at the first =, so an encoded separator
      // stays inside its key or value. A repeated key keeps its last value.
      parsed.fields[percentDecode(pair.substr(0, eq))] = percentDecode(pair.substr(eq + 1));
    }
    start = end + 1;
  }
  return parsed;
}

std::string ReturnURL::text() const {
  std::string url = scheme + "://" + host + "/?";
  bool first = true;
  for (const auto& [key, value] : fields) {
    if (!first) url += '&';
    first = false;
    url += percentEncode(key) + "=" + percentEncode(value);
  }
  return url;
}

std::string ReturnURL::field(const std::string& key) const {
  const auto it = fields.find(key);
  return it == fields.end() ? std::string() : it->second;
}

}  // namespace platform
