/*
 * Escapes, joins and rewrites URLs as plain text, without a full parse or any check that the input
 * is a URL. Each function returns a new string and leaves its input alone. Escaping and unescaping
 * are handed to the shared percent helpers; the host replacement finds the host itself and then
 * scans the whole text for it.
 */
#include "foundation/UrlAdditions.h"

#include "foundation/PercentEncoding.h"
#include "foundation/StringAdditions.h"

namespace {

// Folds ASCII letters only, independent of the locale; other bytes must match exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

std::string urlEncodedUsingCFStringEncoding(const std::optional<std::string_view>& text, bool alreadyPercentEscaped) {
  if (!text) return "";
  std::string source(*text);
  if (alreadyPercentEscaped) {
    // Unescaping first prevents double escapes: "a%20b" becomes "a b" and then "a%20b" again,
    // where escaping it directly would give "a%2520b".
    if (auto plain = stringByRemovingPercentEncoding(source)) source = std::move(*plain);
  }
  return percentEncode(source, "$&'#");
}

std::string encodedUTF8String(const std::optional<std::string_view>& text) {
  return urlEncodedUsingCFStringEncoding(text, false);
}

std::optional<std::string> decodedUTF8String(std::string_view text) { return stringByRemovingPercentEncoding(text); }

std::string stringByAppendingUrlComponent(std::string_view base, std::string_view component) {
  if (component.empty()) return std::string(base);
  if (base.empty()) return std::string(component);
  std::string out(base);
  if (!base.ends_with('/') && !component.starts_with('/')) out += '/';
  out.append(component);
  return out;
}

std::string stringByAppendingUrlParameter(std::string_view url, std::string_view value, std::string_view key) {
  std::string out(url);
  out += url.find('?') == std::string_view::npos ? '?' : '&';
  out.append(key);
  out += '=';
  out.append(value);
  return out;
}

std::string stringByAddPrefix(std::string_view text, std::string_view prefix) {
  if (text.starts_with(prefix)) return std::string(text);
  return std::string(prefix) + std::string(text);
}

std::string stringByReplacingUrlHost(std::string_view url, const std::optional<std::string_view>& host) {
  if (!host || host->empty()) return std::string(url);
  const size_t scheme = url.find("://");
  if (scheme == std::string_view::npos) return std::string(url);
  const size_t start = scheme + 3;
  const size_t end = url.find_first_of("/?#", start);
  std::string_view authority = url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
  // The user part goes before the port is looked for, as it may contain a colon of its own.
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (const size_t colon = authority.find(':'); colon != std::string_view::npos) authority = authority.substr(0, colon);
  const std::string_view oldHost = authority;
  // An empty host would match at every position below without moving i, and the loop would never
  // end.
  if (oldHost.empty()) return std::string(url);

  std::string out;
  bool replaced = false;
  for (size_t i = 0; i < url.size();) {
    if (url.size() - i >= oldHost.size() && EqualNoCase(url.substr(i, oldHost.size()), oldHost)) {
      out.append(*host);
      // Continues after the match in the old text, so a new host that contains the old one is not
      // replaced again: "a.com" to "x.a.com" ends after one step.
      i += oldHost.size();
      replaced = true;
    } else {
      out += url[i++];
    }
  }
  return replaced ? out : std::string(url);
}
