/*
 * Keeps one process-wide list of cookies and an accept policy behind a mutex. Name, domain and
 * path together identify a cookie: setCookie() overwrites a stored match in its place and
 * otherwise appends, so it adds no duplicates. cookies() returns a copy made under the lock, which
 * a caller can walk while other threads change the store.
 */
#include "dataservice/HTTPCookieStorage.h"

#include <algorithm>

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage() {
  static HTTPCookieStorage instance;
  return instance;
}

void HTTPCookieStorage::setCookieAcceptPolicy(AcceptPolicy policy) {
  std::lock_guard lock(mutex_);
  policy_ = policy;
}

HTTPCookieStorage::AcceptPolicy HTTPCookieStorage::cookieAcceptPolicy() const {
  std::lock_guard lock(mutex_);
  return policy_;
}

std::vector<HTTPCookie> HTTPCookieStorage::cookies() const {
  std::lock_guard lock(mutex_);
  return cookies_;
}

void HTTPCookieStorage::setCookie(const HTTPCookie& cookie) {
  std::lock_guard lock(mutex_);
  for (auto& stored : cookies_) {
    if (stored.name == cookie.name && stored.domain == cookie.domain && stored.path == cookie.path) {
      stored = cookie;
      return;
    }
  }
  cookies_.push_back(cookie);
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const HTTPCookie& c) {
    return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
  });
  if (it != cookies_.end()) cookies_.erase(it);
}

// Only the name counts here. If two domains share it, the entry nearest the front goes; repeat
// until false to remove them all.
bool HTTPCookieStorage::deleteFirstCookieNamed(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = std::find_if(cookies_.begin(), cookies_.end(), [&](const HTTPCookie& c) { return c.name == name; });
  if (it == cookies_.end()) return false;
  cookies_.erase(it);
  return true;
}

void HTTPCookieStorage::deleteAllCookies() {
  std::lock_guard lock(mutex_);
  cookies_.clear();
}
