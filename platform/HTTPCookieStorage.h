#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Mutex.h"

namespace platform {

// One web cookie.
struct HTTPCookie {
  std::string name;
  std::string value;
  std::string domain;
  std::string path = "/";
  double expiresDate = 0;  // seconds since 1970; 0 for a session cookie
};

// The shared store of web cookies that in-app web pages read (the UI kit's web view hands a
// page the cookies of its URL with every load). Safe from any thread.
class HTTPCookieStorage {
 public:
  enum class AcceptPolicy { Always, Never, OnlyFromMainDocumentDomain };

  static HTTPCookieStorage& sharedHTTPCookieStorage();

  void setCookieAcceptPolicy(AcceptPolicy policy);
  AcceptPolicy cookieAcceptPolicy() const;
  std::vector<HTTPCookie> cookies() const;
  // The cookies a page at `url` sees: the URL's host lies in the cookie's domain (the domain
  // itself or a subdomain of it), its path starts with the cookie's path, and the cookie has not
  // expired. Nothing for a URL without a host.
  std::vector<HTTPCookie> cookiesForURL(std::string_view url) const;
  // Stores a cookie, replacing one of the same name, domain and path.
  void setCookie(const HTTPCookie& cookie);
  // Deletes the first stored cookie with the same name, domain and path.
  void deleteCookie(const HTTPCookie& cookie);
  // Deletes the first stored cookie of that name, whatever its domain; false when none.
  bool deleteFirstCookieNamed(const std::string& name);
  void deleteAllCookies();

 private:
  mutable platform::Mutex mutex_;
  std::vector<HTTPCookie> cookies_ GUARDED_BY(mutex_);
  AcceptPolicy policy_ GUARDED_BY(mutex_) = AcceptPolicy::OnlyFromMainDocumentDomain;
};

}  // namespace platform
