// The request's own cookies: added, replaced and removed by name, sent to their domain.
#include <algorithm>
#include <cctype>
#include <chrono>

#include "dataservice/CustomFormRequest.h"

namespace {

// Cookies added here live for an hour, as the common web cookies do.
constexpr double kRequestCookieLifetimeSeconds = 3600;

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold for bytes above 127.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// The host of an http(s) URL, in lower case; "" when there is none.
std::string hostOf(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return "";
  const size_t start = scheme + 3;
  // Without a path, query or fragment the search gives npos, and npos minus start still reaches
  // past the end, so the rest of the text is taken.
  std::string authority = url.substr(start, url.find_first_of("/?#", start) - start);
  // Login data goes before the port is looked for: in "u:p@Host:80" the first colon would
  // otherwise end the host at "u".
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority = authority.substr(at + 1);
  // A bracketed IPv6 host has colons of its own, so it is cut after "]". Without a "]", npos + 1
  // wraps to 0 and the host comes out empty.
  if (!authority.empty() && authority.front() == '[') return lower(authority.substr(0, authority.find(']') + 1));
  return lower(authority.substr(0, authority.find(':')));
}

// The usual cookie rule: the host is the domain or lies under it.
bool domainMatches(const std::string& host, std::string domain) {
  domain = lower(domain);
  if (!domain.empty() && domain.front() == '.') domain.erase(0, 1);
  if (domain.empty() || host.empty()) return false;
  if (host == domain) return true;
  // The size test comes first so that the subtractions cannot wrap. For the domain "ab.c",
  // "shop.ab.c" passes because index 9 - 4 - 1 = 4 holds a dot; "xab.c" has an "x" there and is
  // refused.
  return host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
         host[host.size() - domain.size() - 1] == '.';
}

// A semicolon would start another cookie pair, and a line break another header line.
bool fitsTheHeader(const std::string& text) { return text.find_first_of(";\r\n") == std::string::npos; }

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

void CustomFormRequest::addRequestCookieValue(const std::string& value, const std::string& name,
                                              const std::string& domain) {
  if (value.empty() || name.empty()) return;
  removeCookieForKey(name);
  requestCookies_.push_back(HTTPCookie{.name = name,
                                       .value = value,
                                       .domain = domain,
                                       .path = std::string(1, '/'),
                                       .expiresDate = nowSeconds() + kRequestCookieLifetimeSeconds});
}

void CustomFormRequest::removeCookieForKey(const std::string& name) {
  const auto it = std::find_if(requestCookies_.begin(), requestCookies_.end(),
                               [&](const HTTPCookie& cookie) { return cookie.name == name; });
  if (it != requestCookies_.end()) requestCookies_.erase(it);
}

void CustomFormRequest::addRequestCookies(const std::vector<HTTPCookie>& cookies) {
  if (cookies.empty()) return;
  // All removals come before the insertion, so two cookies of one name within the list both stay.
  for (const auto& cookie : cookies) removeCookieForKey(cookie.name);
  requestCookies_.insert(requestCookies_.end(), cookies.begin(), cookies.end());
}

std::string CustomFormRequest::requestCookieHeader() const {
  const std::string host = hostOf(url_);
  std::string header;
  for (const auto& cookie : requestCookies_) {
    // An "=" is refused in the name only, since a reader splits the pair at the first one. An
    // address without a host matches no domain and gives an empty header.
    if (cookie.name.empty() || cookie.name.find('=') != std::string::npos || !fitsTheHeader(cookie.name) ||
        !fitsTheHeader(cookie.value) || !domainMatches(host, cookie.domain)) {
      continue;
    }
    if (!header.empty()) header += "; ";
    header += cookie.name + "=" + cookie.value;
  }
  return header;
}
