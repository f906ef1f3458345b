// A start of the client is the start of the account whose login it carries: the init answer says
// so ("is_login") and names that account's payment road ("isiap"), and a service started with
// the token key of an earlier one knows the earlier one's logins.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "peers/world/CommunityService.h"

namespace {

using Json = nlohmann::ordered_json;

// Fetches a path with a new client and parses the body. A failed request or a status other than
// 200 is reported without ending the test. With no answer the result is a null value, whose
// look-ups give null again, so a later comparison fails.
Json get(const peers::CommunityService& service, const std::string& path, const httplib::Headers& headers = {}) {
  httplib::Client client(service.baseUrl());
  const auto result = client.Get(path, headers);
  EXPECT_TRUE(result && result->status == 200) << path;
  return result ? Json::parse(result->body, nullptr, false) : Json();
}

// Sets the token key alone; the other options keep their defaults.
peers::CommunityService::Options withKey(const std::string& key) {
  peers::CommunityService::Options options;
  options.tokenKey = key;
  return options;
}

TEST(WorldStarts, AStartWithAnAccountsLoginIsThatAccountsWithItsPaymentRoad) {
  peers::CommunityService service(withKey("first-key"));
  const std::string token = get(service, "/user/login.do?kuvkuv_id=880002&password=kuv-demo-2")["content"]["meck"];
  ASSERT_FALSE(token.empty());
  // The two answers depend on different things. "is_login" needs an id and a token that belong
  // together, while "isiap" follows the id alone: 880002 gets "0" even without a login, and 880001
  // gets "1" even with the other account's token.
  const struct {
    const char* what;
    httplib::Headers headers;
    const char* isLogin;
    const char* isiap;
  } starts[] = {
      {"880002 with its login", {{"kuvkuv_id", "880002"}, {"meck", token}}, "1", "0"},
      {"880002 without a login", {{"kuvkuv_id", "880002"}}, "0", "0"},
      {"another account with 880002's login", {{"kuvkuv_id", "880001"}, {"meck", token}}, "0", "1"},
      {"a token the service never gave",
       {{"kuvkuv_id", "880002"}, {"meck", "meck-880002-1-0123456789abcdef"}},
       "0",
       "0"},
      {"a guest", {{"kuvkuv_id", "10000012345"}}, "0", "1"},
  };
  for (const auto& start : starts) {
    const auto init = get(service, "/system/init.do", start.headers)["content"];
    EXPECT_EQ(init["is_login"], start.isLogin) << start.what;
    EXPECT_EQ(init["isiap"], start.isiap) << start.what;
  }
}

TEST(WorldStarts, AServiceWithTheSameTokenKeyKnowsTheLoginsOfAnEarlierOne) {
  // Declared outside the block so that it outlives the earlier service, which is gone before the
  // next one starts. The test hands over nothing but this token and the shared key.
  std::string token;
  {
    peers::CommunityService earlier(withKey("sandbox-key"));
    token = get(earlier, "/user/login.do?kuvkuv_id=880002&password=kuv-demo-2")["content"]["meck"];
  }
  ASSERT_FALSE(token.empty());
  const httplib::Headers start = {{"kuvkuv_id", "880002"}, {"meck", token}};
  peers::CommunityService same(withKey("sandbox-key"));
  EXPECT_EQ(get(same, "/system/init.do", start)["content"]["is_login"], "1");
  EXPECT_EQ(get(same, "/user/getuserinfo.do", start)["content"]["kuvkuv_id"], "880002");
  // Here the token travels in the path itself, with no headers to name the account.
  EXPECT_EQ(get(same, "/mcheck=" + token)["state"], "0");

  // The same headers meet services with other keys: init still answers but reports no login, while
  // the user look-up refuses with state "202".
  for (const char* other : {"another-key", ""}) {
    peers::CommunityService stranger(withKey(other));
    EXPECT_EQ(get(stranger, "/system/init.do", start)["content"]["is_login"], "0") << other;
    EXPECT_EQ(get(stranger, "/user/getuserinfo.do", start)["state"], "202") << other;
  }
}

}  // namespace
