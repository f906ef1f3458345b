// The loopback community's home banners lead everywhere a banner link can; each account's init
// answer names its payment road.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "peers/world/CommunityService.h"

namespace {

using Json = nlohmann::ordered_json;

TEST(WorldBanners, TheHomeBannersCarryALinkOfEveryKind) {
  peers::CommunityService service{{}};
  httplib::Client client(service.baseUrl());
  const auto result = client.Get("/index/getbanner.do");
  ASSERT_TRUE(result);
  const auto list = Json::parse(result->body)["content"]["list"];
  // The kinds as the home tells them apart: the action, then the keys that decide.
  const auto kindOf = [](const std::string& link) -> std::string {
    if (link.rfind("kuvkuv://kuvkuv::10::22:", 0) == 0) return "tab";
    if (link == "kuvkuv://kuvkuv::8::21:7") return "lottery";
    if (link.find("18:11;21:5") != std::string::npos) return "newbie tasks";
    if (link.rfind("kuvkuv://kuvkuv::2::3:http", 0) == 0) return "activity page";
    return "other";
  };
  std::set<std::string> kinds;
  for (const auto& item : list) {
    if (item["type"] != "index" || item["isqualif"] != "1" || item["img"].get<std::string>().empty()) continue;
    kinds.insert(kindOf(item["act_type"].get<std::string>()));
  }
  for (const char* kind : {"tab", "lottery", "newbie tasks", "activity page"}) {
    EXPECT_EQ(kinds.count(kind), 1u) << kind;
  }
}

TEST(WorldBanners, TheActivityPageLeadsIntoARoom) {
  peers::CommunityService service{{}};
  httplib::Client client(service.baseUrl());
  const auto page = client.Get("/web/activity.html");
  ASSERT_TRUE(page);
  EXPECT_NE(page->body.find("href=\"kuvkuv://kuvkuv::1::1:"), std::string::npos);
}

// "isiap": "0" the payment-mode chooser, anything else the store's coin list.
TEST(WorldPaymentRoads, TheInitAnswerNamesTheAskingAccountsRoad) {
  peers::CommunityService service{{}};
  httplib::Client client(service.baseUrl());
  const std::pair<std::string, std::string> cases[] = {
      {"880001", "1"}, {"880002", "0"}, {"", "1"}, {"10000012345", "1"}};
  for (const auto& [userId, road] : cases) {
    httplib::Headers headers;
    if (!userId.empty()) headers.emplace("kuvkuv_id", userId);
    const auto result = client.Get("/system/init.do", headers);
    ASSERT_TRUE(result) << userId;
    const auto content = Json::parse(result->body)["content"];
    EXPECT_EQ(content["isiap"], road) << userId;
    // The rest of the answer is the service's own.
    EXPECT_EQ(content["guest_id"], "10000012345") << userId;
  }
}

}  // namespace
