// The loopback world keeps one balance per account: what a login names is what the account
// holds, gifts are paid from it and coins won in the lottery are added to it.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "peers/world/CommunityService.h"
#include "peers/world/GiftLedger.h"
#include "peers/world/RechargeArea.h"

namespace {

using Json = nlohmann::ordered_json;

class WorldBalances : public ::testing::Test {
 protected:
  WorldBalances() { peers::addRechargeArea(service, "world-balances-test", "16"); }

  peers::CommunityService service{{}};

  Json get(const std::string& path, const httplib::Headers& headers = {}) {
    httplib::Client client(service.baseUrl());
    const auto result = client.Get(path, headers);
    EXPECT_TRUE(result && result->status == 200) << path;
    return result ? Json::parse(result->body, nullptr, false) : Json();
  }
  int64_t balanceOf(const std::string& userId) {
    return std::stoll(get("/user/fortune.do", {{"kuvkuv_id", userId}})["content"].value("coins", "-1"));
  }
};

TEST_F(WorldBalances, EveryDemoAccountHoldsTheCoinsItsLoginNames) {
  for (const auto& account : service.world().accounts()) {
    SCOPED_TRACE(account.userId);
    const auto login = get("/user/login.do?kuvkuv_id=" + account.userId + "&password=" + account.password);
    ASSERT_EQ(login["state"], "0");
    const int64_t named = std::stoll(login["content"]["coin"].get<std::string>());
    EXPECT_GT(named, 0);
    EXPECT_EQ(balanceOf(account.userId), named);
  }
  // The first gift of a demo account is paid from that balance: a 10000-coin gift, then 玫瑰.
  const auto& first = service.world().accounts().front();
  const int64_t before = balanceOf(first.userId);
  ASSERT_TRUE(service.gifts().payForGift(first.userId, 201, 1));
  ASSERT_TRUE(service.gifts().payForGift(first.userId, 101, 2));
  EXPECT_EQ(balanceOf(first.userId), before - 10000 - 200);
}

TEST_F(WorldBalances, CoinsWonInTheLotteryReachTheWinnersBalance) {
  const auto& account = service.world().accounts().front();
  const std::string token =
      get("/user/login.do?kuvkuv_id=" + account.userId + "&password=" + account.password)["content"]["meck"];
  const int64_t before = balanceOf(account.userId);
  // The world's draws go 500 coins, 50 coins, flowers: two prizes of coins, one of something else.
  const struct {
    const char* prize;
    int64_t gained;
  } draws[] = {{"500Kuv币", 500}, {"50Kuv币", 50}, {"鲜花x5", 0}};
  int64_t expected = before;
  for (const auto& draw : draws) {
    const auto answer = get("/lottery/getlotteryhit.do", {{"meck", token}, {"kuvkuv_id", account.userId}});
    ASSERT_EQ(answer["state"], "0");
    EXPECT_EQ(answer["content"]["prize_name"], draw.prize);
    expected += draw.gained;
    EXPECT_EQ(balanceOf(account.userId), expected) << draw.prize;
  }
}

}  // namespace
