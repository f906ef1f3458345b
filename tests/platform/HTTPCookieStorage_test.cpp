/*
 * Fills one store with cookies that differ in domain, path and expiry, then looks up a table of
 * URLs and compares the names that come back.
 */
#include "platform/HTTPCookieStorage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

using platform::HTTPCookie;
using platform::HTTPCookieStorage;

namespace {

struct UrlCase {
  std::string url;
  std::vector<std::string> names;
};

}  // namespace

TEST(HTTPCookieStorage, CookiesForAUrlFollowDomainPathAndExpiry) {
  HTTPCookieStorage store;
  // Expiry times are seconds since the epoch, so the two dated cookies are set relative to the
  // current time.
  const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
  store.setCookie({"dot", "1", ".kuv.example", "/", 0});
  store.setCookie({"host", "1", "www.kuv.example", "/", 0});
  store.setCookie({"pay", "1", "kuv.example", "/pay", 0});
  store.setCookie({"old", "1", "kuv.example", "/", now - 10});
  store.setCookie({"fresh", "1", "kuv.example", "/", now + 3600});
  store.setCookie({"ip", "1", "127.0.0.1", "/", 0});
  // A parent domain's cookie reaches www, but not the reverse. The path "/pay" covers "/pay" and
  // "/pay/now" but not "/payment". An expiry of 0 does not count as past.
  const std::vector<UrlCase> cases = {
      {"http://kuv.example/", {"dot", "fresh"}},
      {"https://WWW.Kuv.Example:8443/a?b=c", {"dot", "host", "fresh"}},
      {"http://kuv.example/pay/now", {"dot", "pay", "fresh"}},
      {"http://kuv.example/pay", {"dot", "pay", "fresh"}},
      {"http://kuv.example/payment", {"dot", "fresh"}},
      {"http://user@kuv.example.evil.test/", {}},
      {"http://evilkuv.example/", {}},
      {"http://127.0.0.1:8080/x", {"ip"}},
      {"file:///tmp/page.html?x=1", {}},
      {"not a url", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> names;
    for (const auto& cookie : store.cookiesForURL(c.url)) names.push_back(cookie.name);
    // Both sides are sorted, so the order of the cookies is not tested.
    std::sort(names.begin(), names.end());
    auto expected = c.names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected) << c.url;
  }
}
