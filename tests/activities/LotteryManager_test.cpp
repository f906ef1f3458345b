/*
 * Checks LuckyDrawManager against scripted lottery replies: the entrance switches, the daily
 * badge, the type sent with an init, the values read from init and draw replies, and the packaged
 * prize board. The fixture sets a reply on the loopback service, calls the manager and runs the
 * loop until the callback has come. The manager keeps its eggs, level and pending type between
 * calls, so several tests depend on the order of their steps and of their table rows. Its clock is
 * the fixture's `now`, which a test can move to another day.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ActivityTestEnvironment.h"
#include "activities/lottery/LuckyDrawManager.h"
#include "platform/NotificationCenter.h"
#include "support/NotificationLog.h"

using nlohmann::ordered_json;

namespace {

// Noon of a local day in December 2026.
std::chrono::system_clock::time_point day(int mday) {
  // std::tm counts years from 1900 and months from 0, so 126 and 11 stand for December 2026, and
  // day(17) ends up in the defaults as "20261217".
  std::tm tm{};
  tm.tm_year = 126;
  tm.tm_mon = 11;
  tm.tm_mday = mday;
  tm.tm_hour = 12;
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// The switch test logs all three names together, so the order between them is checked and a
// notification too many shows up as well.
const std::vector<std::string> kEntranceNews = {MeLuckyDrawEntranceStateChangedNotification,
                                                RoomLuckyDrawEntranceStateChangedNotification,
                                                LuckyDrawEntranceBadgeShowStateNotification};

struct LotteryManagerTest : ::testing::Test {
  ActivityTestEnvironment env;
  std::chrono::system_clock::time_point now = day(17);
  // The clock is read through the fixture at each call, so assigning `now` later changes the
  // manager's day without building a new one.
  std::shared_ptr<LuckyDrawManager> manager = LuckyDrawManager::make([this] { return now; });

  // Takes just the content and wraps it in a success envelope. The reply stays in force for later
  // inits until another one is set.
  void answerInit(const ordered_json& content) {
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope("0", "", content.dump());
    env.service.setReply("/lottery/lotteryinit.do", reply);
  }
  void failInit() {
    peers::HttpServicePeer::Reply reply;
    reply.status = 500;
    reply.body = "";
    env.service.setReply("/lottery/lotteryinit.do", reply);
  }
  void answerDraw(const std::string& body) {
    peers::HttpServicePeer::Reply reply;
    reply.body = body;
    env.service.setReply("/lottery/getlotteryhit.do", reply);
  }
  // Sends an init of `type` and waits for its callback.
  std::optional<bool> init(int32_t type) {
    std::optional<bool> result;
    manager->requestLotteryInitMessageWithRedDiamondUserUrlParameter(type, [&](bool ok) { result = ok; });
    EXPECT_TRUE(env.waitFor([&] { return result.has_value(); }));
    return result;
  }
  // The query of the last init request the service saw.
  std::string lastInitQuery() const {
    // The starting text differs from an empty query, so a test that expects "" also proves that an
    // init was seen.
    std::string query = "<none>";
    for (const auto& seen : env.service.requests()) {
      if (seen.path == "/lottery/lotteryinit.do") query = seen.query;
    }
    return query;
  }
  void configure(bool me, bool room) {
    auto config = NetConfiguration::sharedNetConfig().configItem();
    config.lottery_me_open = me;
    config.lottery_room_open = room;
    // The switches are stored before the notification is posted, so whoever handles it finds the
    // new values.
    NetConfiguration::sharedNetConfig().setConfigItem(config);
    platform::NotificationCenter::defaultCenter().post(SystemConfigurationInformationNotification);
  }
};

TEST_F(LotteryManagerTest, EntranceSwitchesPostOnlyWhatChanged) {
  const std::string me = MeLuckyDrawEntranceStateChangedNotification;
  const std::string room = RoomLuckyDrawEntranceStateChangedNotification;
  const std::string badge = LuckyDrawEntranceBadgeShowStateNotification;
  struct Case {
    bool me;
    bool room;
    std::vector<std::string> posted;
  };
  // The rows build on each other, because the manager remembers the switches from the row before.
  // The first row matches the closed starting state and posts nothing, and the repeated {true,
  // false} is silent too. The last row closes both entrances at once and gets the badge
  // notification twice, once after each entrance's own.
  const Case cases[] = {
      {false, false, {}},
      {true, false, {me, badge}},
      {true, false, {}},
      {true, true, {room, badge}},
      {false, false, {me, badge, room, badge}},
  };
  for (const auto& c : cases) {
    // A new log per row starts empty, so names() holds just what this configure call caused.
    testsupport::NotificationLog log(kEntranceNews);
    configure(c.me, c.room);
    EXPECT_EQ(log.names(), c.posted) << c.me << c.room;
    EXPECT_EQ(manager->isLotteryMeOpen(), c.me);
    EXPECT_EQ(manager->isLotteryRoomOpen(), c.room);
  }
}

TEST_F(LotteryManagerTest, TheBadgeIsDueUntilTheLotteryIsOpenedThatDayWhateverTheReply) {
  EXPECT_TRUE(manager->isShowBadgeState()) << "nothing stored: the first run shows the badge";
  failInit();
  testsupport::NotificationLog log({LuckyDrawEntranceBadgeShowStateNotification});
  bool replied = false;
  manager->requestLotteryInitMessageWithRedDiamondUserUrlParameter(0, [&](bool) { replied = true; });
  // The loop has not run since the call, so the notification was posted inside the request itself
  // and the callback is still to come.
  EXPECT_EQ(log.count(LuckyDrawEntranceBadgeShowStateNotification), 1U) << "posted before the reply";
  EXPECT_FALSE(replied);
  EXPECT_FALSE(manager->isShowBadgeState());
  ASSERT_TRUE(env.waitFor([&] { return replied; }));
  EXPECT_FALSE(manager->isShowBadgeState()) << "a failed init still clears today's badge";
  EXPECT_EQ(platform::UserDefaults::standard().stringForKey(LuckyDrawManager::kBadgeDayKey), "20261217");
  // The stored day is still 20261217; moving the clock alone makes the badge due again.
  now = day(18);
  EXPECT_TRUE(manager->isShowBadgeState()) << "due again the next day";
}

TEST_F(LotteryManagerTest, APendingTypeSurvivesAFailedInitAndGoesAfterASuccess) {
  failInit();
  EXPECT_EQ(init(LuckyDrawManager::kInitAfterLogin), false);
  EXPECT_EQ(lastInitQuery(), "type=101");
  // A type of 0 brings no new type, so what is sent here is the one still pending.
  EXPECT_EQ(init(0), false);
  EXPECT_EQ(lastInitQuery(), "type=101") << "the type of the failed init is sent again";
  answerInit({{"egg", "30"}, {"get", true}});
  EXPECT_EQ(init(0), true);
  EXPECT_EQ(lastInitQuery(), "type=101");
  // The successful reply, not the sending, puts the type back to 0, which is why the next init has
  // an empty query.
  EXPECT_EQ(manager->initRequestType(), 0);
  EXPECT_EQ(init(0), true);
  EXPECT_EQ(lastInitQuery(), "") << "after a success no type is pending";
  EXPECT_EQ(init(LuckyDrawManager::kInitAfterRecharge), true);
  EXPECT_EQ(lastInitQuery(), "type=103");
}

TEST_F(LotteryManagerTest, TheInitReplyGivesEggsLevelRulesPromptsAndTheFirstVisit) {
  // The reply mixes JSON types on purpose: the level is a string, while the egg count is a number
  // that must come out as the text "40". The option "7" holds a plain string instead of an object
  // with a message, so it gives no prompt, just like the absent 101.
  answerInit({{"red_diamond_level", "2"},
              {"lottery_rule_url", "http://127.0.0.1:1/rules.html"},
              {"egg", 40},
              {"options", {{"100", {{"code", "100"}, {"message", "送您10枚彩蛋"}}}, {"7", "not a prompt"}}}});
  ASSERT_EQ(init(0), true);
  EXPECT_EQ(manager->numOfEggs(), "40");
  EXPECT_TRUE(manager->redDiamondLevel());
  EXPECT_EQ(manager->getLuckyDrawRulesUrl(), "http://127.0.0.1:1/rules.html");
  EXPECT_TRUE(manager->isFirstEnterLuckyDrawPage()) << "no \"get\": a first visit";
  EXPECT_EQ(manager->receivedPromptInfoWithType(LuckyDrawManager::kEntryPromptCode), "送您10枚彩蛋");
  EXPECT_EQ(manager->receivedPromptInfoWithType(7), "");
  EXPECT_EQ(manager->receivedPromptInfoWithType(101), "");

  struct Case {
    ordered_json level;  // null: absent
    bool redDiamond;
  };
  // The level counts as a red diamond when it is above zero, whether sent as the string "1" or the
  // number 12. "0", an empty string and an absent level give false. The flag was true after the
  // reply before the loop, so the first row also shows that a success overwrites it.
  for (const auto& c : {Case{"0", false}, Case{"", false}, Case{nullptr, false}, Case{"1", true}, Case{12, true}}) {
    // Here "get" is the string "1", and it marks the page as visited just as a boolean true would.
    ordered_json content = {{"egg", "10"}, {"get", "1"}};
    if (!c.level.is_null()) content["red_diamond_level"] = c.level;
    answerInit(content);
    ASSERT_EQ(init(0), true);
    EXPECT_EQ(manager->redDiamondLevel(), c.redDiamond) << c.level.dump();
    EXPECT_FALSE(manager->isFirstEnterLuckyDrawPage());
    EXPECT_EQ(manager->receivedPromptInfoWithType(LuckyDrawManager::kEntryPromptCode), "")
        << "a reply without options empties the prompts";
  }
}

TEST_F(LotteryManagerTest, AFailedInitKeepsTheLastValues) {
  answerInit({{"egg", "25"}, {"red_diamond_level", "1"}, {"get", false}});
  ASSERT_EQ(init(0), true);
  // Two ways to fail with a normal HTTP answer: a state other than "0", and state "0" without any
  // content. The second shows that the state alone does not make an init succeed.
  for (const char* body : {R"({"state":"501","message":"服务器忙"})", R"({"state":"0","message":""})"}) {
    peers::HttpServicePeer::Reply reply;
    reply.body = body;
    env.service.setReply("/lottery/lotteryinit.do", reply);
    EXPECT_EQ(init(0), false) << body;
    EXPECT_EQ(manager->numOfEggs(), "25");
    EXPECT_TRUE(manager->redDiamondLevel());
    EXPECT_TRUE(manager->isFirstEnterLuckyDrawPage());
  }
}

TEST_F(LotteryManagerTest, ADrawReportsThePrizeAndTheEggsLeftOrAFailure) {
  answerInit({{"egg", "30"}});
  ASSERT_EQ(init(0), true);
  struct Case {
    const char* body;
    int status;
    bool success;
    const char* award;
    const char* eggs;
  };
  // The rows run in order on one manager. The first takes the eggs from 30 to 20; the other three
  // fail through missing content, an error state and a server error, and must leave the 20 alone.
  const Case cases[] = {
      {R"({"state":"0","message":"","content":{"award":"8","egg":"20","prize_name":"500Kuv币"}})", 200, true, "8",
       "20"},
      {R"({"state":"0","message":""})", 200, false, "", "20"},
      {R"({"state":"301","message":"彩蛋不足"})", 200, false, "", "20"},
      {"", 500, false, "", "20"},
  };
  for (const auto& c : cases) {
    peers::HttpServicePeer::Reply reply;
    reply.body = c.body;
    reply.status = c.status;
    env.service.setReply("/lottery/getlotteryhit.do", reply);
    std::optional<bool> success;
    std::optional<LuckyDrawGiftItem> item;
    manager->requestWinningInformation([&](bool ok, const std::optional<LuckyDrawGiftItem>& drawn) {
      success = ok;
      item = drawn;
    });
    ASSERT_TRUE(env.waitFor([&] { return success.has_value(); }));
    EXPECT_EQ(*success, c.success) << c.body;
    EXPECT_EQ(item.has_value(), c.success);
    // A failed draw hands over no item, so the prize is compared only when there is one.
    if (item) {
      EXPECT_EQ(item->lotterypPrizeID, c.award);
    }
    EXPECT_EQ(manager->numOfEggs(), c.eggs) << c.body;
  }
}

TEST_F(LotteryManagerTest, AReplyGoesToTheLatestCallbackOfItsKind) {
  // The data service sends a request like one still out only once; the reply reaches the latest
  // callback.
  answerInit({{"egg", "30"}});
  int first = 0;
  int second = 0;
  manager->requestLotteryInitMessageWithRedDiamondUserUrlParameter(0, [&](bool) { ++first; });
  manager->requestLotteryInitMessageWithRedDiamondUserUrlParameter(0, [&](bool) { ++second; });
  ASSERT_TRUE(env.waitFor([&] { return second >= 1; }));
  // Running the loop dry gives a late call of the first callback the chance to show up before it
  // is ruled out.
  env.loop.runUntilIdle();
  EXPECT_EQ(first, 0);
}

TEST_F(LotteryManagerTest, ThePackageHoldsThirteenCellsOnTheBoardWithDistinctPrizes) {
  const auto cells = LuckyDrawManager::packagePrizeList();
  ASSERT_EQ(cells.size(), 13U);
  std::set<std::string> awards;
  for (size_t i = 0; i < cells.size(); ++i) {
    const auto& f = cells[i].prizeFrame;
    EXPECT_GE(f.x, 0);
    EXPECT_GE(f.y, 0);
    EXPECT_LE(f.x + f.width, 320) << i;
    EXPECT_LE(f.y + f.height, 320) << i;
    EXPECT_GT(f.width * f.height, 0) << i;
    EXPECT_EQ(cells[i].imageName, "prize_normal" + cells[i].lotterypPrizeID);
    awards.insert(cells[i].lotterypPrizeID);
    // Comparing with the earlier cells alone takes each pair once: 13 cells make 78 pairs.
    for (size_t j = 0; j < i; ++j) {
      const auto& g = cells[j].prizeFrame;
      // Two rectangles are apart when, on either axis, one ends at or before the point where the
      // other starts. Shared edges are allowed: a cell covering x 0 to 80 and one starting at 80
      // do not overlap.
      const bool apart = f.x >= g.x + g.width || g.x >= f.x + f.width || f.y >= g.y + g.height || g.y >= f.y + f.height;
      EXPECT_TRUE(apart) << "cells " << j << " and " << i << " overlap";
    }
  }
  // The set drops duplicates, so 13 entries from 13 cells mean that no prize occurs twice.
  EXPECT_EQ(awards.size(), 13U);
  // The manager reads it once and keeps it.
  auto packaged = LuckyDrawManager::make();
  EXPECT_EQ(packaged->goodsList().size(), 13U);
}

}  // namespace
