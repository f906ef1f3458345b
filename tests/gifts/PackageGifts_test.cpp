// The package gifts against a loopback service: the list, its counts and look-ups, the send and
// the answers that keep the counts in step, logins and logouts.
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "GiftTestEnvironment.h"
#include "dataservice/UserManager.h"
#include "gifts/PackageGiftHolder.h"
#include "platform/NotificationCenter.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/PresentGoodsItem.h"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Builds one list entry in the service's field names. Goods id and base id are separate keys: the
// tests look up counts and tips by the first ("9002") and icons by the second ("7002"), so a test
// must pass the matching one.
Json element(const std::string& goods, const std::string& base, int count, bool live, const std::string& tips = "") {
  return {{"end_time", "2026-12-31"},
          {"goods_count", count},
          {"base_goods_id", base},
          {"m_i64ID", goods},
          {"name", "礼物" + base},
          {"unit", "个"},
          {"url", "http://icons/" + base + ".png"},
          {"isShowVideoArea", live},
          {"succ_tips", tips}};
}

class PackageGifts : public ::testing::Test {
 protected:
  GiftTestEnvironment env;
  struct Sent {
    int64_t goods;
    int32_t base;
    int32_t count;
    int64_t to;
  };
  std::vector<Sent> sent;
  // The holder gets callbacks in place of a real sender and icon cache. Both run on demand, and
  // the send callback writes to sent through this, so sent is declared before the holder and
  // outlives it.
  std::shared_ptr<PackageGiftHolder> holder =
      PackageGiftHolder::make({.send =
                                   [this](int64_t g, int32_t b, int32_t c, int64_t to) {
                                     sent.push_back({g, b, c, to});
                                   },
                               .iconCachePath = [](const std::string& url) -> std::optional<std::string> {
                                 return "/cache/" + url.substr(13);
                               }});
  // Counts posts, not differences in value: a failed list or an answer for an unlisted gift also
  // raises it. The tests wait on it because the list arrives asynchronously.
  int changes = 0;
  platform::ObserverToken token = platform::NotificationCenter::defaultCenter().observe(
      kPackageGiftNumberChangedNotification, nullptr, [this](const auto&) { ++changes; });

  // The list travels as a JSON string inside the envelope, hence the dump(). State "0" is the
  // success case, and the reply stays set for later requests until the next call.
  void answer(const std::vector<Json>& list, const std::string& state = "0") {
    Json content = {{"tab_name", "背包"}, {"list", Json::array()}};
    for (const auto& e : list) content["list"].push_back(e);
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope(state, "", content.dump());
    reply.headers.emplace_back("Connection", "close");
    env.service.setReply("/user/getpackagegiftinfo.do", reply);
  }
  void fetch() {
    // The count is taken before the request, so the wait ends on a new post and not on an earlier
    // one. A timeout in the ASSERT leaves fetch() alone; the calling test still runs on.
    const int before = changes;
    holder->sendPackageGiftInfoRequest();
    ASSERT_TRUE(env.loop.runUntil([&] { return changes > before; }, 60s));
    EXPECT_FALSE(holder->isLoading());
  }
  // The item carries a goods id and no number, so the amount taken off the count has to come from
  // the holder's own last send.
  void confirmSend(const std::string& goodsId) {
    auto item = std::make_shared<PresentGoodsItem>();
    item->goodId = goodsId;
    // The user info holds std::any values, which are read back by exact type. The pointer is
    // therefore converted to the const form before it is stored.
    platform::NotificationCenter::defaultCenter().post(
        QVLiveSendDailyVotesGiftSuccessNotificationName, nullptr,
        {{kPresentGoodsIDNotificationItemKey, std::shared_ptr<const PresentGoodsItem>(item)}});
  }
};

// The badge sums the whole list, 3 + 5 + 0 = 8, while the live-room count leaves out 9001 and
// gives 5 + 0 = 5. The representative is 9002, the first entry with the live flag, not 9001, the
// first of the list.
TEST_F(PackageGifts, TheListGivesCountsAndTheFirstLiveRoomGiftAndASecondRequestWaitsForTheFirst) {
  answer({element("9001", "7001", 3, false), element("9002", "7002", 5, true, "爱心已送出"),
          element("9003", "7003", 0, true)});
  holder->sendPackageGiftInfoRequest();
  holder->sendPackageGiftInfoRequest();  // ignored while the first is out
  EXPECT_EQ(holder->getOnlyPackageGiftNum(), 0);
  EXPECT_EQ(holder->getPackageNumWithItemID("9002"), 0);
  ASSERT_TRUE(env.loop.runUntil([&] { return changes == 1; }, 60s));
  EXPECT_EQ(env.service.requestCount("/user/getpackagegiftinfo.do"), 1u);
  EXPECT_EQ(holder->getToaleNumOfPackageGift(), 8);
  EXPECT_EQ(holder->getOnlyPackageGiftNum(), 5);
  EXPECT_EQ(holder->getPackageNumWithItemID("9002"), 5);
  EXPECT_TRUE(holder->showGiftInLiveRoom());
  ASSERT_TRUE(holder->getPackageGiftItem());
  EXPECT_EQ(holder->getPackageGiftItem()->gift_goodId, "9002");
  EXPECT_EQ(holder->getUseablePackageItemList()->size(), 2u);
  EXPECT_EQ(holder->getGiftToastTipsWithItemID("9002"), "爱心已送出");
  EXPECT_EQ(holder->getGiftIconPathWithItemID("7002"), "/cache/7002.png");
  EXPECT_EQ(holder->getPackageGiftItemWithID("7404"), std::nullopt);

  // While the next request is out, the live-room counts read 0 but the badge keeps the old sum.
  holder->sendPackageGiftInfoRequest();
  EXPECT_EQ(holder->getOnlyPackageGiftNum(), 0);
  EXPECT_EQ(holder->getPackageNumWithItemID("9002"), 0);
  EXPECT_EQ(holder->getToaleNumOfPackageGift(), 8);
  // Lets the outstanding answer arrive before the fixture is torn down.
  ASSERT_TRUE(env.loop.runUntil([&] { return changes == 2; }, 60s));
}

TEST_F(PackageGifts, AConfirmedSendLargerThanTheCountLeavesZeroAndAFailureChangesNothing) {
  answer({element("9001", "7001", 3, true)});
  fetch();
  // The holder does not check 5 against the 3 it has; the request goes out as asked, and the count
  // waits for the confirmation.
  holder->sendGiftWithNumber(5, "1002");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].goods, 9001);
  EXPECT_EQ(sent[0].base, 7001);
  EXPECT_EQ(sent[0].count, 5);
  EXPECT_EQ(sent[0].to, 1002);
  // A send blocks the next daily gift until an answer comes, and a failure lifts the block as
  // well.
  EXPECT_FALSE(holder->canSendDailyGift());
  platform::NotificationCenter::defaultCenter().post(QVLiveSendDailyVotesGiftFailNotificationName);
  EXPECT_TRUE(holder->canSendDailyGift());
  EXPECT_EQ(holder->getPackageNumWithItemID("9001"), 3);
  const int before = changes;
  confirmSend("9001");
  EXPECT_EQ(holder->getPackageNumWithItemID("9001"), 0) << "3 - 5 leaves 0, not -2";
  // An answer naming a gift no longer listed changes nothing but is still announced.
  confirmSend("4040");
  EXPECT_EQ(changes, before + 2);
}

TEST_F(PackageGifts, GiftsNotOfferedInTheRoomCountOnlyForTheBadge) {
  answer({element("9001", "7001", 2, false), element("9002", "7002", 4, false)});
  fetch();
  EXPECT_FALSE(holder->getPackageGiftItem());
  EXPECT_FALSE(holder->showGiftInLiveRoom());
  EXPECT_EQ(holder->getOnlyPackageGiftNum(), 0);
  EXPECT_EQ(holder->getToaleNumOfPackageGift(), 6);
  // With no live-room gift left, a send names the ids 0.
  holder->sendGiftWithNumber(1, "1002");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].goods, 0);
  EXPECT_EQ(sent[0].base, 0);
}

TEST_F(PackageGifts, AFailedListEmptiesTheCountsAndALogoutForgetsEverythingSilently) {
  answer({element("9001", "7001", 2, true)});
  fetch();
  // Any fetch() after this still completes, because a refused list is announced like a good one.
  answer({}, "500");
  fetch();
  EXPECT_EQ(holder->getPackageItemList(), std::nullopt);
  EXPECT_TRUE(holder->getPackageGiftItem()) << "the representative stays after a failure";
  // Fills the holder again, so that the logout below has both a list and a representative to
  // forget.
  answer({element("9001", "7001", 2, true)});
  fetch();
  const int before = changes;
  platform::NotificationCenter::defaultCenter().post(NSUserLogOutNoticication);
  EXPECT_EQ(holder->getPackageItemList(), std::nullopt);
  EXPECT_FALSE(holder->getPackageGiftItem());
  EXPECT_EQ(changes, before);
  // A login asks again.
  platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);
  // The flag is already set when post() returns: the login handler runs inside the post and starts
  // the request itself.
  EXPECT_TRUE(holder->isLoading());
  ASSERT_TRUE(env.loop.runUntil([&] { return changes == before + 1; }, 60s));
  EXPECT_EQ(holder->getToaleNumOfPackageGift(), 2);
}

}  // namespace
