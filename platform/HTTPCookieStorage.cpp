/*
 * Keeps cookies in a vector in memory and picks those that apply to a URL. cookiesForURL() splits
 * the URL with hostAndPath() and then tests the stored cookies for expiry, domain and path. Name,
 * domain and path together identify a cookie; setCookie() and deleteCookie() compare them exactly,
 * case included. One mutex guards the vector and the policy, and cookies are returned as copies.
 */
#include "platform/HTTPCookieStorage.h"

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/Mutex.h"

namespace platform {

namespace {

struct HostAndPath {
  std::string host;  // lower case, without port or user
  std::string path;  // "/" when the URL has none
};

// The host and path of an absolute "scheme://[user@]host[:port]/path?query" URL.
HostAndPath hostAndPath(std::string_view url) {
  HostAndPath out;
  const auto scheme = url.find("://");
  // The host stays empty here, which cookiesForURL() takes as no match.
  if (scheme == std::string_view::npos) return out;
  std::string_view rest = url.substr(scheme + 3);
  const auto pathStart = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, pathStart);
  // The last '@' ends the user part, so one inside it does not end up in the host.
  if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    // An IPv6 literal has colons of its own, so it is cut after the bracket: "[::1]:8080" gives
    // "[::1]". Without a closing bracket npos + 1 is 0 and the host becomes empty.
    authority = authority.substr(0, authority.find(']') + 1);
  } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
    authority = authority.substr(0, colon);
  }
  for (char c : authority) out.host.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  std::string_view path = "/";
  if (pathStart != std::string_view::npos && rest[pathStart] == '/') {
    path = rest.substr(pathStart);
    path = path.substr(0, path.find_first_of("?#"));
  }
  out.path.assign(path.data(), path.size());
  return out;
}

bool hostInDomain(const std::string& host, std::string_view domain) {
  // A leading dot changes nothing: ".example.com" also covers example.com itself.
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  if (domain.empty() || host.size() < domain.size()) return false;
  for (std::size_t i = 0; i < domain.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(domain[i])) != host[host.size() - domain.size() + i]) return false;
  }
  return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
  if (cookiePath.empty() || cookiePath == "/") return true;
  if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
  // A cookie path of /foo covers /foo and /foo/bar but not /foobar. The index is in range because
  // the request path is longer once the first test has failed.
  return requestPath.size() == cookiePath.size() || cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

}  // namespace

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage() {
  static HTTPCookieStorage instance;
  return instance;
}

void HTTPCookieStorage::setCookieAcceptPolicy(AcceptPolicy policy) {
  platform::MutexLock lock(mutex_);
  policy_ = policy;
}

HTTPCookieStorage::AcceptPolicy HTTPCookieStorage::cookieAcceptPolicy() const {
  platform::MutexLock lock(mutex_);
  return policy_;
}

std::vector<HTTPCookie> HTTPCookieStorage::cookies() const {
  platform::MutexLock lock(mutex_);
  return cookies_;
}

std::vector<HTTPCookie> HTTPCookieStorage::cookiesForURL(std::string_view url) const {
  const HostAndPath where = hostAndPath(url);
  std::vector<HTTPCookie> out;
  if (where.host.empty()) return out;
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  platform::MutexLock lock(mutex_);
  for (const auto& c : cookies_) {
    // A date of exactly now counts as expired. Expired cookies are only skipped here and stay in
    // the store, so cookies() still returns them.
    if (c.expiresDate > 0 && c.expiresDate <= now) continue;
    if (hostInDomain(where.host, c.domain) && pathMatches(where.path, c.path)) out.push_back(c);
  }
  return out;
}

void HTTPCookieStorage::setCookie(const HTTPCookie& cookie) {
  platform::MutexLock lock(mutex_);
  for (auto& stored : cookies_) {
    if (stored.name == cookie.name && stored.domain == cookie.domain && stored.path == cookie.path) {
      // Replaced in place, so the cookie keeps its position, which decides what
      // deleteFirstCookieNamed() finds first.
      stored = cookie;
      return;
    }
  }
  cookies_.push_back(cookie);
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie) {
  platform::MutexLock lock(mutex_);
  auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const HTTPCookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  if (it != cookies_.end()) cookies_.erase(it);
}

bool HTTPCookieStorage::deleteFirstCookieNamed(const std::string& name) {
  platform::MutexLock lock(mutex_);
  auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const HTTPCookie& c) { return c.name == name; });
  if (it == cookies_.end()) return false;
  cookies_.erase(it);
  return true;
}

void HTTPCookieStorage::deleteAllCookies() {
  platform::MutexLock lock(mutex_);
  cookies_.clear();
}

}  // namespace platform
