/*
 * Checks how replies are stored, found again and aged. The rule tests call the cache's static
 * functions with tables of input and touch neither network nor disk. The remaining cache tests
 * send real requests through the data centre to a local service, then look at the outcome from
 * three sides: the response handed to the caller, the requests the service saw, and the store
 * itself. Most follow one pattern, in which a first fetch fills the store and a changed reply on
 * the same path then shows whether the old or the new body is served.
 */
#include "dataservice/ResponseCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "PipelineFixture.h"
#include "dataservice/DataCaches.h"
#include "dataservice/DataCenterDebugLog.h"
#include "dataservice/HttpTimeOutScale.h"
#include "foundation/MD5Extended.h"

using dstest::Caller;
using dstest::makeRequest;
using dstest::model;
using peers::HttpServicePeer;

namespace {

TEST(ResponseCacheRules, StoringRules) {
  const StringDict none;
  // Of the statuses listed, 200 and 302 are stored. Header names and values are matched without
  // regard to case, but the value must be the whole text, so "no-store, max-age=0" does not forbid
  // storing. An error page sent with status 200 is recognised by its JSON body, which needs both a
  // "status" of 404 and a "statusText"; the status alone is not enough.
  const struct {
    int status;
    StringDict headers;
    std::string body;
    bool stored;
  } cases[] = {
      {200, none, R"({"state":"0"})", true},
      {302, none, "x", true},
      {304, none, "x", false},
      {404, none, "x", false},
      {500, none, "x", false},
      {200, StringDict{{"Cache-Control", "no-store"}}, "x", false},
      {200, StringDict{{"cache-control", "No-Cache"}}, "x", false},
      {200, StringDict{{"Cache-Control", "no-store, max-age=0"}}, "x", true},  // only the exact texts count
      {200, StringDict{{"Pragma", "no-cache"}}, "x", false},
      {200, none, R"({"status":404,"statusText":"Not Found"})", false},
      {200, none, R"({"status":200,"statusText":"OK"})", true},
      {200, none, R"({"status":404})", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ResponseCache::shouldStore(c.status, c.headers, c.body), c.stored) << c.status << " " << c.body;
  }
}

TEST(ResponseCacheRules, KeysAndFileNames) {
  EXPECT_EQ(ResponseCache::keyForURL("http://h/a.do/"), ResponseCache::keyForURL("http://h/a.do"));
  // The key is the MD5 of the URL in upper-case hex, taken after a final "/" is dropped.
  std::string upper = md5Hash(std::string_view("http://h/a.do"));
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(ResponseCache::keyForURL("http://h/a.do"), upper);
  const struct {
    std::string url;
    std::string ext;
  } cases[] = {
      {"http://h/system/init.do?x=1", "do"},
      {"http://h/a/b", "html"},
      {"http://h/p.PHP", "html"},
      {"http://h/img.png#f", "png"},
      {"http://h/x.d/..%2F..%2Fetc", "html"},
      {"http://h/a.b/c", "html"},
      {"http://h/a./", "html"},
      {"http://h", "html"},
      {"http://h/list.json/", "json"},  // the key drops the "/", so the file name does too
  };
  for (const auto& c : cases) {
    const std::string ext = ResponseCache::extensionForURL(c.url);
    EXPECT_EQ(ext, c.ext) << c.url;
    // The extension becomes part of a file name in the store, so a separator or a further dot in
    // it could lead outside the folder or change the name.
    EXPECT_EQ(ext.find_first_of("/\\."), std::string::npos) << c.url;
  }
}

TEST(ResponseCacheRules, Expiry) {
  // The arguments are the present time, the request's own lifetime in seconds and the reply's
  // headers. A lifetime of 5 wins over max-age=60, giving 1005; with 0 the header decides, giving
  // 1060. With neither, the reply expires at 1000, the moment it arrives.
  EXPECT_DOUBLE_EQ(ResponseCache::expiryFor(1000, 5, StringDict{{"Cache-Control", "max-age=60"}}), 1005);
  EXPECT_DOUBLE_EQ(ResponseCache::expiryFor(1000, 0, StringDict{{"Cache-Control", "public, max-age=60"}}), 1060);
  EXPECT_DOUBLE_EQ(ResponseCache::expiryFor(1000, 0, StringDict{{"Expires", "Thu, 01 Jan 1970 01:00:00 GMT"}}), 3600);
  EXPECT_DOUBLE_EQ(ResponseCache::expiryFor(1000, 0, StringDict{}), 1000);
}

// A server's freshness headers are read by their grammar only: what strtod or strptime would
// also take ("inf", "1e300", a date in another locale's words) makes nothing fresh.
TEST(ResponseCacheRules, FreshnessHeadersOutsideTheirGrammarAreIgnored) {
  // An expiry of 1000 means the header was ignored, as the present time is 1000 throughout. Case,
  // blanks around "=" and quotes are accepted, hence 1060. An unusable max-age does not block
  // Expires: "inf" beside a valid date gives 3600. Too many digits are capped, not refused.
  const struct {
    std::string cacheControl;
    std::string expires;
    double expiry;
  } cases[] = {
      {"max-age=inf", "", 1000},
      {"max-age=infinity", "", 1000},
      {"max-age=1e300", "", 1000},
      {"max-age=nan", "", 1000},
      {"max-age=-5", "", 1000},
      {"max-age=0x10", "", 1000},
      {"max-age=12.5", "", 1000},
      {"max-age=", "", 1000},
      {"max-age=60abc", "", 1000},
      {"MAX-AGE = \"60\"", "", 1060},
      {"no-cache, max-age=99999999999999999999999", "", 1000 + 2147483648.0},  // capped at 2^31 s
      {"max-age=inf", "Thu, 01 Jan 1970 01:00:00 GMT", 3600},
      {"", "Sun, 06 Nov 1994 08:49:37 GMT", 784111777},
      {"", "Sun, 06 Nov 1994 08:49:37 GMT trailing", 1000},
      {"", "Son, 06 Nov 1994 08:49:37 GMT", 1000},  // a weekday in another language
      {"", "Sun, 06 Okt 1994 08:49:37 GMT", 1000},
      {"", "Sun, 06 Nov 99999 08:49:37 GMT", 1000},
      {"", "Sun, 6 Nov 1994 08:49:37 GMT", 1000},
      {"", "Sun, 06 Nov 1994 25:49:37 GMT", 1000},
      {"", "1e300", 1000},
  };
  for (const auto& c : cases) {
    StringDict headers;
    // A header is set only when its row has text, so the other rows test a missing header, not a
    // blank one.
    if (!c.cacheControl.empty()) headers.set("Cache-Control", c.cacheControl);
    if (!c.expires.empty()) headers.set("Expires", c.expires);
    const double expiry = ResponseCache::expiryFor(1000, 0, headers);
    EXPECT_DOUBLE_EQ(expiry, c.expiry) << c.cacheControl << " | " << c.expires;
    // An infinite expiry would keep a reply fresh for good, and NaN would make comparisons with
    // the clock meaningless.
    EXPECT_TRUE(std::isfinite(expiry));
  }
}

TEST(DataCenterDebugLogTest, LoggedUrlsCarryNoQueryAndNoLoginToken) {
  // Everything after "mcheck=" is masked, including the path segment "/x" behind the token, and
  // the query is cut off.
  EXPECT_EQ(redactedUrl("http://h/user/login.do/mcheck=SECRET/x?pwd=p"), "http://h/user/login.do/mcheck=***");
  EXPECT_EQ(redactedUrl("http://h/a.do?pwd=secret"), "http://h/a.do");
}

class ResponseCacheTest : public dstest::PipelineTest {
 protected:
  // Sends one request and returns its response, whether it succeeded or failed, so callers must
  // look at returnCode to tell which. Null means no answer came. The time-out is in seconds.
  ResponsePtr fetch(const std::string& path, int policy = 1, int timeout = 10) {
    auto caller = std::make_shared<Caller>();
    auto item = makeRequest(caller, url(path), 1, policy);
    item->maxTimeOut = timeout;
    DataCenter::sharedDataCenter().sendRequestWithRequestItem(item);
    EXPECT_TRUE(waitFor(caller, 1));
    EXPECT_EQ(caller->calls(), 1u);
    return caller->ok.empty() ? (caller->failed.empty() ? nullptr : caller->failed[0]) : caller->ok[0];
  }
  // Asks the store for a reply and also checks that the callback came on the main thread. A failed
  // read gives null; a URL with nothing stored counts as a success with an empty data array.
  ResponsePtr readLocal(const std::string& path) {
    auto caller = std::make_shared<Caller>();
    DataCenter::sharedDataCenter().sendGetLocalCacheWithRequestItem(makeRequest(caller, url(path)));
    EXPECT_TRUE(dstest::runMainUntil([&] { return caller->calls() == 1; }));
    EXPECT_EQ(caller->offMain, 0);
    return caller->ok.empty() ? nullptr : caller->ok[0];
  }
  static HttpServicePeer::Reply reply(const std::string& content) {
    HttpServicePeer::Reply r;
    r.body = HttpServicePeer::envelope("0", "", content);
    return r;
  }
};

TEST_F(ResponseCacheTest, EtagRevalidationServesTheStoredBodyOn304) {
  auto r = reply(R"({"v":"first"})");
  r.etag = "\"v1\"";
  service.setReply("/e.do", r);
  auto first = fetch("/e.do");
  ASSERT_TRUE(first && first->returnCode == 0);
  EXPECT_EQ(model(first)["v"], "first");

  // The body changes but the tag does not, so the text received tells where it came from: "second"
  // would mean a fresh download, "first" the stored copy.
  service.setReply("/e.do", [] {
    auto changed = reply(R"({"v":"second"})");
    changed.etag = "\"v1\"";  // unchanged tag: the service answers 304 without a body
    return changed;
  }());
  auto second = fetch("/e.do");
  ASSERT_TRUE(second && second->returnCode == 0);
  EXPECT_EQ(model(second)["v"], "first");
  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 2u);
  // Nothing was stored at the first request, so there was no tag to send; the second sends back
  // the stored one, quotes included.
  EXPECT_FALSE(seen[0].headers.count("if-none-match"));
  EXPECT_EQ(seen[1].headers.at("if-none-match"), "\"v1\"");
}

TEST_F(ResponseCacheTest, PolicyOneFallsBackToTheStoredReplyOnFailure) {
  const ScopedHttpTimeOutScale realTimeOuts(1);  // the slow reply must outlast its time-out
  service.setReply("/f.do", reply(R"({"v":"stored"})"));
  ASSERT_EQ(fetch("/f.do")->returnCode, 0);
  auto slow = reply(R"({"v":"late"})");
  slow.delay = std::chrono::milliseconds(2000);
  // Both paths now take 2 s against a time-out of 1 s. They differ only in that "/f.do" has a
  // stored reply, so one fetch succeeds with the old body and the other fails with -1.
  service.setReply("/f.do", slow);
  service.setReply("/nothing.do", slow);
  auto fallback = fetch("/f.do", 1, 1);
  ASSERT_TRUE(fallback);
  EXPECT_EQ(fallback->returnCode, 0);
  EXPECT_EQ(model(fallback)["v"], "stored");
  auto failed = fetch("/nothing.do", 1, 1);
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->returnCode, -1);
}

TEST_F(ResponseCacheTest, NoStoreAndPolicyZeroLeaveNothingStored) {
  auto noStore = reply(R"({"v":1})");
  noStore.headers = {{"Cache-Control", "no-store"}};
  service.setReply("/ns.do", noStore);
  service.setReply("/p0.do", reply(R"({"v":2})"));
  ASSERT_EQ(fetch("/ns.do")->returnCode, 0);
  ASSERT_EQ(fetch("/p0.do", 0)->returnCode, 0);
  // The store is asked directly, since both fetches succeeded and their responses would not show
  // whether anything was kept.
  EXPECT_FALSE(DataCaches::cacheDataWithRequestUrl(url("/ns.do")).has_value());
  EXPECT_FALSE(DataCaches::cacheDataWithRequestUrl(url("/p0.do")).has_value());
  auto local = readLocal("/ns.do");
  ASSERT_TRUE(local);
  EXPECT_EQ(local->returnCode, 0);
  EXPECT_TRUE(local->returnDataArray->empty());
}

TEST_F(ResponseCacheTest, LocalReadFindsTheStoredServiceReplyAndARefusalRemovesIt) {
  service.setReply("/l.do", reply(R"({"v":"kept"})"));
  ASSERT_EQ(fetch("/l.do")->returnCode, 0);
  // A stored reply is a file named after the key plus the URL's extension, here ".do".
  const auto store = std::filesystem::path(ResponseCache::sharedCache().permanentStorePath());
  EXPECT_TRUE(std::filesystem::exists(store / (ResponseCache::keyForURL(url("/l.do")) + ".do")));
  auto local = readLocal("/l.do");
  ASSERT_TRUE(local);
  EXPECT_EQ(model(local)["v"], "kept");

  // The service answers in time but refuses, with state 301 in the envelope. Unlike a time-out,
  // that does not fall back on the stored reply: the caller gets -1000, and the stored copy is
  // removed, as the second local read shows.
  HttpServicePeer::Reply refused;
  refused.body = HttpServicePeer::envelope("301", "nope", "{}");
  service.setReply("/l.do", refused);
  EXPECT_EQ(fetch("/l.do")->returnCode, -1000);
  auto after = readLocal("/l.do");
  ASSERT_TRUE(after);
  EXPECT_TRUE(after->returnDataArray->empty());
}

TEST_F(ResponseCacheTest, ARequestsOwnCacheIsUsedInsteadOfTheSharedOne) {
  service.setReply("/own.do", reply(R"({"v":1})"));
  auto own = std::make_shared<ResponseCache>((sandbox.path() / "own-cache").string());
  auto caller = std::make_shared<Caller>();
  auto item = makeRequest(caller, url("/own.do"));
  // The cache has to be set on the item before it is sent. Both stores are checked afterwards,
  // because a reply written to both would pass the first check alone.
  item->customerCache = own;
  DataCenter::sharedDataCenter().sendRequestWithRequestItem(item);
  ASSERT_TRUE(waitFor(caller, 1));
  EXPECT_TRUE(own->storedResponse(url("/own.do")).has_value());
  EXPECT_FALSE(ResponseCache::sharedCache().storedResponse(url("/own.do")).has_value());
}

TEST_F(ResponseCacheTest, ClearCacheEmptiesThePermanentStore) {
  service.setReply("/c1.do", reply(R"({"v":1})"));
  ASSERT_EQ(fetch("/c1.do")->returnCode, 0);
  // The entry must be there before clearing, or its absence afterwards would prove nothing.
  ASSERT_TRUE(DataCaches::cacheDataWithRequestUrl(url("/c1.do")).has_value());
  DataCenter::sharedDataCenter().clearCache();
  EXPECT_FALSE(DataCaches::cacheDataWithRequestUrl(url("/c1.do")).has_value());
}

}  // namespace
