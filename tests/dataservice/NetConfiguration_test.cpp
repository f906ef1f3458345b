/*
 * Checks the process-wide network configuration: which base URLs it takes, how an init answer
 * replaces the current settings, and how saved tokens reach the common request headers and the web
 * cookies. The tests store tokens or a configuration item first, call the matching
 * addRequestHeader method, and then read the common headers back. Configuration, tokens, cookies
 * and the notification center are shared objects that outlive a single test, so trusted hosts,
 * observers and the log sink are put back before a test ends.
 */
#include "dataservice/NetConfiguration.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "DataServiceTestSupport.h"
#include "dataservice/ConfigurationDataBase.h"
#include "dataservice/RequestItem.h"
#include "dataservice/TokenManager.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace {

TEST(NetConfigurationBaseUrl, OnlyAbsoluteHttpUrlsWithAHost) {
  const struct {
    const char* url;
    bool ok;
  } cases[] = {{"http://h.example/api", true},
               {"https://127.0.0.1:8080", true},
               {"HTTP://H/x", true},
               {"http://[::1]:80/a", true},
               {"ftp://h/x", false},
               {"/relative/path", false},
               {"http://", false},
               {"http:///x", false},
               {"http://:80/x", false},
               {"javascript:alert(1)", false},
               {"http://h /x", false},
               {"http://u:p@h/x", false},
               {"", false}};
  for (const auto& c : cases) EXPECT_EQ(NetConfiguration::isAcceptableBaseUrl(c.url), c.ok) << c.url;
}

TEST(NetConfigurationBaseUrl, AnInitAnswerMayNameOnlyTheBuiltInHostOrATrustedOne) {
  // The default base URL is static state, so it is kept here and put back at the end for the tests
  // that follow.
  const std::string builtIn = NetConfiguration::defaultBaseUrl();
  NetConfiguration::setDefaultBaseUrl("http://Service.Example:8080/kuvkuv");
  NetConfiguration::setTrustedBaseUrlHosts({"cdn.example", "[::1]"});
  const struct {
    const char* url;
    bool trusted;
  } cases[] = {{"http://service.example/other", true},    // same host, any port and path
               {"https://SERVICE.EXAMPLE:9443/x", true},  // case does not matter
               {"http://cdn.example/api", true},          // on the list
               {"http://[::1]:80/a", true},
               {"http://evil.example/api", false},  // anywhere else
               {"http://service.example.evil.example/", false},
               {"http://evil.example/service.example", false},
               {"http://service.example@evil.example/", false},
               {"ftp://service.example/", false},
               {"not a url", false}};
  for (const auto& c : cases) EXPECT_EQ(NetConfiguration::isTrustedBaseUrl(c.url), c.trusted) << c.url;
  // An empty list withdraws the extra hosts at once: cdn.example was accepted above and is refused
  // on the next line.
  NetConfiguration::setTrustedBaseUrlHosts({});
  EXPECT_FALSE(NetConfiguration::isTrustedBaseUrl("http://cdn.example/api"));
  NetConfiguration::setDefaultBaseUrl(builtIn);
}

class NetConfigurationTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each one gets its own sandbox. The
  // shared managers are not rebuilt with it.
  dstest::Sandbox sandbox;
};

// Run alone (as CTest does) this test sees the configuration made for the first time.
TEST_F(NetConfigurationTest, WithoutAStoredBaseUrlTheBuiltInOneIsUsed) {
  // The shared configuration outlives a test, so any other test in the same run may already have
  // created it and stored an item. Only a run of one test can show the first-use values.
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP() << "needs a fresh process";
  // Must come before the first sharedNetConfig() call, since the test expects the new
  // configuration to pick this address up.
  NetConfiguration::setDefaultBaseUrl("http://127.0.0.1:9/builtin");
  const auto item = NetConfiguration::sharedNetConfig().configItem();
  EXPECT_EQ(item.base_url, "http://127.0.0.1:9/builtin");
  EXPECT_EQ(item.grayscale, "0");
  EXPECT_EQ(NetConfiguration::sharedNetConfig().commonRequestHeaders().valueOr("gs"), "0");
}

TEST_F(NetConfigurationTest, InitAnswerInstallsANewConfigurationOnlyWithAUsableBaseUrl) {
  auto& config = NetConfiguration::sharedNetConfig();
  ConfigurationItem current;
  current.base_url = "http://before.example";
  current.about_qq = "123";
  config.setConfigItem(current);
  int notices = 0;
  // The callback writes to a local by reference, so the observer has to be removed before this
  // test returns; `this` is the key for that removal.
  platform::NotificationCenter::defaultCenter().addObserver(this, SystemConfigurationInformationNotification, nullptr,
                                                            [&](const platform::Notification&) { ++notices; });

  // Mixed case on purpose: the good answer further down names the host as "after.example" and must
  // still match.
  NetConfiguration::setTrustedBaseUrlHosts({"After.Example"});
  // In turn: no address, text that is no URL, a null, an untrusted host, and a host that merely
  // begins with the trusted name. Each must leave the old item in place.
  for (const char* bad : {R"({"gs":"1"})", R"({"base_url":"not a url"})", R"({"base_url":null})",
                          R"({"base_url":"http://elsewhere.example/api"})",
                          R"({"base_url":"http://after.example.elsewhere.example/api"})"}) {
    const auto data = nlohmann::ordered_json::parse(bad);
    config.saveInitDataWithDictionary(&data);
    EXPECT_EQ(config.configItem().base_url, "http://before.example") << bad;
  }
  // A missing dictionary has to be tolerated too, and like the refused answers it must not add to
  // the notice count checked below.
  config.saveInitDataWithDictionary(nullptr);

  const auto good = nlohmann::ordered_json::parse(R"({"base_url":"http://after.example/api","gs":"1"})");
  config.saveInitDataWithDictionary(&good);
  EXPECT_EQ(config.configItem().base_url, "http://after.example/api");
  EXPECT_FALSE(config.configItem().about_qq.has_value());  // nothing carried over
  // The notice is delivered through the main loop, so the loop has to run before the counter can
  // change.
  EXPECT_TRUE(dstest::runMainUntil([&] { return notices == 1; }));
  // The condition is never true, so this simply runs the loop for 50 ms. A late notice from a
  // refused answer, or a duplicate from the good one, would raise the count to 2.
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(50));
  EXPECT_EQ(notices, 1);
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  NetConfiguration::setTrustedBaseUrlHosts({});

  // Installing an item and writing its flag to the headers are separate steps; the header is read
  // only after this call.
  config.addRequestHeaderWithGrayscale();
  EXPECT_EQ(config.commonRequestHeaders().valueOr("gs"), "1");
  ConfigurationItem noGs = config.configItem();
  noGs.grayscale = "";
  config.setConfigItem(noGs);
  config.addRequestHeaderWithGrayscale();
  EXPECT_EQ(config.commonRequestHeaders().valueOr("gs"), "1");  // an empty flag leaves the header
}

TEST_F(NetConfigurationTest, IdentityHeadersFollowTheTokens) {
  auto& config = NetConfiguration::sharedNetConfig();
  auto& tokens = TokenManager::shareTokenManager();
  config.addRequestHeaderWithTokenAndKuvID();
  EXPECT_EQ(config.commonRequestHeaders().valueOr("kuvkuv_id"), "0");
  // The dictionary is held in a named variable because find returns a pointer into it.
  const StringDict headers = config.commonRequestHeaders();
  const auto* auth = headers.find("authtoken");
  ASSERT_NE(auth, nullptr);  // present and empty without a token
  EXPECT_EQ(*auth, "");

  tokens.savingGuestId("10000010001", "1001");
  config.addRequestHeaderWithTokenAndKuvID();
  // A request takes its copy of the common headers when it is made. This one must keep the guest
  // id although the user's id replaces it in the common headers before the check.
  auto guestRequest = std::make_shared<RequestItem>();
  tokens.savingUserCurrentUid("42", "name");
  tokens.savingLoginToken("a", "m", "o");
  config.addRequestHeaderWithTokenAndKuvID();
  auto userRequest = std::make_shared<RequestItem>();
  EXPECT_EQ(guestRequest->requestHeader.valueOr("kuvkuv_id"), "10000010001");
  EXPECT_EQ(userRequest->requestHeader.valueOr("kuvkuv_id"), "42");
  EXPECT_EQ(userRequest->requestHeader.valueOr("meck"), "m");
  // With the user's id gone, the rebuilt header falls back to the guest id saved earlier, not to
  // "0".
  tokens.deleteSavingToken();
  config.addRequestHeaderWithTokenAndKuvID();
  EXPECT_EQ(config.commonRequestHeaders().valueOr("kuvkuv_id"), "10000010001");
}

TEST_F(NetConfigurationTest, TokenManagerKeepsValuesAsItSays) {
  auto& tokens = TokenManager::shareTokenManager();
  tokens.savingLoginToken("l1", "m1", "o1");
  // Long enough that the keychain's ciphertext cannot hold it by chance.
  const std::string secondLogin = "second-login-token-kept-enciphered";
  // An empty argument means "leave as it is": the second value stays "m1" while the other two are
  // overwritten.
  tokens.savingLoginToken(secondLogin, "", "o2");
  EXPECT_EQ(tokens.getLoginToken(), secondLogin);
  EXPECT_EQ(tokens.getKuvMeckToken(), "m1");
  EXPECT_EQ(tokens.getKuvOldToken(), "o2");
  tokens.savingUserCurrentUid("7", "seven");
  // Clears the user id and the login token but keeps the name.
  tokens.deleteSavingToken();
  EXPECT_EQ(tokens.getUserCurrentId(), "");
  EXPECT_EQ(tokens.getUserCurrentName(), "seven");
  EXPECT_EQ(tokens.getLoginToken(), "");
  // The values are random, so the range is sampled 40 times. Guest ids run from 10000010000 up to
  // 10899999999, nickname numbers from 1000 to 9999 with both ends included.
  for (int i = 0; i < 40; ++i) {
    const long long guest = std::stoll(tokens.getGuestIdWithRandom());
    EXPECT_GE(guest, 10000010000LL);
    EXPECT_LT(guest, 10000010000LL + 899990000LL);
    const int nick = std::stoi(tokens.getGuestNickNameWithRandom());
    EXPECT_GE(nick, 1000);
    EXPECT_LE(nick, 9999);
  }
  // A token an older client left in the user defaults moves into the keychain.
  platform::UserDefaults::standard().setString("kDefaultMeckTokenKey", "legacy-meck");
  // The first read returns the old value and removes it from the user defaults; the repeated read
  // below proves that it was stored elsewhere before the removal.
  EXPECT_EQ(tokens.getKuvMeckToken(), "legacy-meck");
  EXPECT_FALSE(platform::UserDefaults::standard().hasKey("kDefaultMeckTokenKey"));
  EXPECT_EQ(tokens.getKuvMeckToken(), "legacy-meck");

  // Nothing saved in this sandbox: the token the platform gave in this run (none in a fresh
  // process; the manager is process-wide and keeps it across tests).
  EXPECT_EQ(tokens.deviceToken(), tokens.deviceTokenValue());
  // Each byte becomes two lowercase hex digits with the leading zero kept, so 0x0a gives "0a" and
  // not "a".
  tokens.setDeviceTokenValue({0x0a, 0xff});
  EXPECT_EQ(tokens.deviceToken(), "0aff");
  // Tokens never land in the user defaults file in the clear.
  const auto defaults = testsupport::runProcess({"grep", "-r", secondLogin, sandbox.path().string()});
  // grep exits with 0 when it finds a match, so a zero here means the token is readable somewhere
  // under the sandbox.
  EXPECT_NE(defaults.exitCode, 0) << defaults.out;
}

}  // namespace

namespace {

TEST_F(NetConfigurationTest, WebCookiesReplaceByNameAndLogWithoutValues) {
  auto& config = NetConfiguration::sharedNetConfig();
  auto& storage = HTTPCookieStorage::sharedHTTPCookieStorage();
  storage.deleteAllCookies();
  TokenManager::shareTokenManager().savingLoginToken("secret-login-token", "secret-meck", "secret-old");
  config.configCommonHTTPCookies("a.example");
  // The second call must replace the cookies of the first by name alone. Were the domain part of
  // the key, 26 cookies would remain instead of 13.
  config.configCommonHTTPCookies("b.example");
  const auto cookies = storage.cookies();
  ASSERT_EQ(cookies.size(), 13u);
  for (const auto& c : cookies) {
    EXPECT_EQ(c.domain, "b.example") << c.name;
    EXPECT_EQ(c.path, "/");
  }
  EXPECT_EQ(cookies[0].name, "kuvkuv_id");
  EXPECT_EQ(cookies[0].value, "");  // no "0" fallback in the cookie
  EXPECT_EQ(cookies[3].name, "kuvkuv_authtoken");
  EXPECT_EQ(cookies[3].value, "secret-old");

  std::vector<std::string> lines;
  // The sink holds a reference to `lines`, so it is reset before that vector goes away.
  platform::Log::setSink([&](platform::Log::Level, std::string_view line) { lines.emplace_back(line); });
  EXPECT_TRUE(config.logCookies());
  platform::Log::setSink({});
  EXPECT_EQ(lines.size(), 13u);
  // The three saved tokens all contain "secret", so one search covers each of them.
  for (const auto& line : lines) EXPECT_EQ(line.find("secret"), std::string::npos) << line;

  // A cookie the configuration did not set itself: the deletion is expected to empty the whole
  // store.
  storage.setCookie({"foreign", "v", "c.example", "/", 0});
  config.deleteCommonHTTPCookies();
  EXPECT_TRUE(storage.cookies().empty());
  EXPECT_FALSE(config.logCookies());
}

}  // namespace
