// The catalogue sync against a loopback service: which stamp it sends, what a reply does to the
// stored catalogue, the stamp, the address halves and the flags, and when the downloads start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

#include "GiftTestEnvironment.h"
#include "dataservice/GiftListRequests.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using Json = nlohmann::ordered_json;

Json giftJson(const std::string& id, const std::string& isSuper = "0") {
  return {{"desc", "d" + id},    {"base_good_id", id},  {"good_id", "g" + id},
          {"is_super", isSuper}, {"name", "礼物" + id}, {"pack", "p"},
          {"price", 100},        {"unit", "个"},        {"url", "http://icons/" + id + ".png"}};
}

// Two categories of two and three gifts.
Json twoCategories(const Json& stamp) {
  // The reply spells this key timestmap, while the request's parameter is timestamp. Both
  // spellings belong to the exchange, so correcting either one here would stop the stamp from
  // being read. The third category has an empty list and adds no stored row, which leaves five
  // gifts.
  return {{"timestmap", stamp},
          {"super_gift_prefix", "https://cdn.example/gift/"},
          {"super_gift_suffix", ".zip"},
          {"list",
           {{{"id", "1"}, {"name", "热门"}, {"list", {giftJson("101"), giftJson("102")}}},
            {{"id", "2"}, {"name", "豪华"}, {"list", {giftJson("201", "1"), giftJson("202"), giftJson("203", "2")}}},
            {{"id", "3"}, {"name", "空"}, {"list", Json::array()}}}}};
}

// Each test scripts the service's reply with answer(), runs sync(), then compares the stamp that
// was sent with what the store and the update centre hold afterwards. The reply has to be set
// before the sync, because the request goes out during it.
class GiftCatalogueSync : public ::testing::Test {
 protected:
  GiftTestEnvironment env;

  // The content travels as dumped JSON text inside the envelope, not as a nested object. The state
  // is the envelope's own result: "0" is accepted, while "500" fails the sync although the HTTP
  // exchange itself completes.
  void answer(const Json& content, const std::string& state = "0") {
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope(state, "", content.dump());
    // The request threads keep no connection the service would wait for when it stops.
    reply.headers.emplace_back("Connection", "close");
    env.service.setReply("/room/getgiftlist.do", reply);
  }
  // Runs a sync and waits until it is over.
  void sync() {
    // Counted before the update starts, so a request left from an earlier sync in the same test
    // cannot satisfy the wait below.
    const size_t asked = env.service.requestCount("/room/getgiftlist.do");
    env.front->updateGiftResourceData();
    // Both flags must be up as soon as the call returns, before the loop takes a turn; a panel
    // asking at that moment would otherwise see an idle front.
    EXPECT_TRUE(env.front->isUpdating());
    EXPECT_TRUE(env.front->isLoadingList());
    // A fatal failure here leaves sync() but not the test that called it, so the test's later
    // expectations still run after a timeout.
    ASSERT_TRUE(env.loop.runUntil(
        [&] {
          // The request count alone would end the wait while the reply is still being stored, so
          // both flags must have dropped as well.
          return env.service.requestCount("/room/getgiftlist.do") > asked && !env.front->isUpdating() &&
                 !env.front->isLoadingList();
        },
        60s));
  }
  // Searches from the newest request backwards, so after several syncs it tells what the last one
  // sent. "-" means the request had no stamp parameter at all, which differs from sending the text
  // "(null)".
  std::string sentStamp() {
    const auto seen = env.service.requests();
    for (auto it = seen.rbegin(); it != seen.rend(); ++it) {
      if (it->path == "/room/getgiftlist.do") return it->params.count("timestamp") ? it->params.at("timestamp") : "-";
    }
    return "(no request)";
  }
  std::vector<std::string> storedIds() {
    // The outer optional tells whether the callback has run, the inner one whether the store
    // delivered a list. With a single optional, an answer without a list would look like no answer
    // and the wait would time out.
    std::optional<std::optional<std::vector<GiftItem>>> all;
    env.store->selectAllGiftListCompleted([&](auto list) { all = std::move(list); });
    EXPECT_TRUE(env.loop.runUntil([&] { return all.has_value(); }, 60s));
    std::vector<std::string> ids;
    if (all && *all) {
      // Each row becomes category/gift, such as "2/201", so one comparison covers the ids, the
      // grouping and the order. An absent field shows as "?".
      for (const auto& g : **all) ids.push_back(g.gift_Cid.value_or("?") + "/" + g.gift_baseGoodId.value_or("?"));
    }
    return ids;
  }
  // Waits for the downloads' preload of the catalogue's icons (they start after the sync ends).
  bool preloadsReach(size_t count) {
    // Each entry of preloads is one batch of icon addresses, and batches add up over a test: a
    // second sync is proved by waiting for two, not one.
    return env.loop.runUntil([&] { return env.preloads.size() >= count; }, 60s);
  }
};

TEST_F(GiftCatalogueSync, AFirstLaunchSendsTheNullStampAndANewCatalogueIsStoredInReplyOrder) {
  // The stamp is passed as a JSON number here, where other tests pass a string; both forms have to
  // end up as the same text.
  answer(twoCategories(1700000000));
  sync();
  // With nothing saved yet, the client sends the literal text "(null)" instead of leaving the
  // parameter out.
  EXPECT_EQ(sentStamp(), "(null)");
  EXPECT_THAT(storedIds(), ElementsAre("1/101", "1/102", "2/201", "2/202", "2/203"));
  // The numeric stamp is saved as its decimal text once the rewrite held; the halves are kept.
  EXPECT_EQ(env.updateCenter->getTimestamp(), "1700000000");
  EXPECT_EQ(env.store->getSuperGiftUrl_prefix(), "https://cdn.example/gift/");
  EXPECT_EQ(env.store->getSuperGiftUrl_suffix(), ".zip");
  ASSERT_TRUE(preloadsReach(1));
  // Five icons, so the ordinary gifts are preloaded too; just 201 and 203 are marked as super
  // gifts.
  EXPECT_EQ(env.preloads[0].size(), 5u);
  EXPECT_EQ(env.preloads[0][0], "http://icons/101.png");
}

TEST_F(GiftCatalogueSync, AnEmptyListLeavesTheCatalogueStampAndHalvesAndStillStartsTheDownloads) {
  answer(twoCategories("1700000000"));
  sync();
  // The first batch must have arrived before the second sync, or the wait for two batches below
  // would not show which sync started them.
  ASSERT_TRUE(preloadsReach(1));
  // The stamp and both halves differ from the stored ones, so taking over any of them along with
  // the empty list would show below.
  answer({{"timestmap", "1800000000"},
          {"super_gift_prefix", "https://elsewhere/"},
          {"super_gift_suffix", ".bin"},
          {"list", Json::array()}});
  sync();
  EXPECT_EQ(sentStamp(), "1700000000");
  EXPECT_EQ(storedIds().size(), 5u);
  EXPECT_EQ(env.updateCenter->getTimestamp(), "1700000000");
  EXPECT_EQ(env.store->getSuperGiftUrl_prefix(), "https://cdn.example/gift/");
  ASSERT_TRUE(preloadsReach(2)) << "the downloads start for the stored catalogue";
}

TEST_F(GiftCatalogueSync, AFailedRequestClearsBothFlagsAndStartsNoDownload) {
  // The content is a complete, valid catalogue; the envelope's state alone must keep it from being
  // stored.
  answer(twoCategories("1"), "500");
  sync();
  EXPECT_FALSE(env.front->isUpdating());
  EXPECT_FALSE(env.front->isLoadingList());
  EXPECT_TRUE(storedIds().empty());
  EXPECT_EQ(env.updateCenter->getTimestamp(), "(null)");
  // Absence can only be shown by waiting: the loop runs for 300 ms and is expected to time out
  // without a preload.
  EXPECT_FALSE(env.loop.runUntil([&] { return !env.preloads.empty(); }, 300ms));
  EXPECT_TRUE(env.preloads.empty());
}

TEST_F(GiftCatalogueSync, TheStampIsEncodedIntoTheAddressSoNoReplyReshapesIt) {
  // Pasted unencoded into the address, this stamp would end at "1", "page=2" would become a
  // parameter of its own and "#x" a fragment.
  answer(twoCategories("1&page=2#x"));
  sync();
  // No stamp and no gifts, so the awkward stamp from the first reply stays saved and is the one
  // the second request sends.
  answer({{"list", Json::array()}});
  sync();
  EXPECT_EQ(sentStamp(), "1&page=2#x");
  const auto seen = env.service.requests();
  EXPECT_EQ(seen.back().params.count("page"), 0u);
}

// Replies a hostile service sent: each holds one fault, and nothing of it may be stored.
Json hostileReply(const std::string& kind) {
  // The base reply is valid and carries a stamp different from the stored 1700000000. A kind that
  // matches none of the names below returns it unharmed, and the test would then fail on the new
  // stamp.
  Json reply = twoCategories("20261218");
  // A reference into reply, so edits through it land in the returned value. ordered_json keeps its
  // members in a vector: adding a new key to reply would invalidate the reference, which is why
  // the lines below replace existing keys.
  Json& hot = reply["list"][0]["list"];
  // The explicit length carries the text past the NUL: 8 digits, the NUL and four characters of 3
  // bytes make 21. Built from the bare literal, the string would stop after the digits and hold no
  // fault.
  if (kind == "stamp with a NUL") reply["timestmap"] = std::string("20261217\0字字字字", 21);
  // Two characters of 3 bytes, the NUL and "junk" make 11 bytes.
  if (kind == "name with a NUL") hot[0]["name"] = std::string("礼物\0junk", 11);
  if (kind == "unit with a control") hot[1]["unit"] = "个\x1b[2J";
  if (kind == "prefix with a line break") reply["super_gift_prefix"] = "https://cdn.example/\r\nX-Evil: 1/";
  if (kind == "5000 copies of one gift") {
    hot = Json::array();
    for (int i = 0; i < 5000; ++i) hot.push_back(giftJson("101"));
  }
  if (kind == "1001 different gifts") {
    hot = Json::array();
    // The ids run from 10000 to 11000 without a repeat, so the number of gifts is the sole fault.
    for (int i = 0; i < 1001; ++i) hot.push_back(giftJson(std::to_string(10000 + i)));
  }
  // Category 1 already holds 101, so one more copy makes the pair.
  if (kind == "a gift twice in its category") hot.push_back(giftJson("101"));
  if (kind == "a gift without an id") hot[1]["base_good_id"] = "";
  if (kind == "a name of 3000 bytes") hot[0]["name"] = std::string(3000, 'x');
  return reply;
}

TEST_F(GiftCatalogueSync, AHostileReplyStoresNothingAndKeepsTheCatalogueItsStampAndItsHalves) {
  // These texts must match the ones hostileReply() compares with, letter for letter.
  const char* kinds[] = {
      "stamp with a NUL",        "name with a NUL",      "unit with a control",          "prefix with a line break",
      "5000 copies of one gift", "1001 different gifts", "a gift twice in its category", "a gift without an id",
      "a name of 3000 bytes"};
  answer(twoCategories("1700000000"));
  sync();
  ASSERT_THAT(storedIds(), ElementsAre("1/101", "1/102", "2/201", "2/202", "2/203"));
  for (const char* kind : kinds) {
    answer(hostileReply(kind));
    sync();
    EXPECT_FALSE(env.front->isUpdating()) << kind;
    // The stamp sent is the one left by the previous round, so a refused reply that had changed it
    // would also show up here in the next round.
    EXPECT_EQ(sentStamp(), "1700000000") << kind;
    EXPECT_EQ(env.updateCenter->getTimestamp(), "1700000000") << kind;
    EXPECT_EQ(env.store->getSuperGiftUrl_prefix(), "https://cdn.example/gift/") << kind;
    // Most of these replies hold the same ids as the good catalogue, so this list alone would not
    // reveal an accepted one; the unchanged stamp above does.
    EXPECT_THAT(storedIds(), ElementsAre("1/101", "1/102", "2/201", "2/202", "2/203")) << kind;
  }
}

TEST_F(GiftCatalogueSync, ADamagedStoredCatalogueOrStampIsDroppedAtStartAndTheWholeCatalogueAskedAgain) {
  // A good service: the whole catalogue for a client without a stamp, "unchanged" otherwise.
  env.service.setHandler("/room/getgiftlist.do", [](const peers::HttpServicePeer::Seen& r) {
    // A damaged catalogue is repaired only if the client asks without a usable stamp: with one,
    // this service answers with an empty list and the damage would stay.
    const bool fresh = r.params.count("timestamp") == 0 || r.params.at("timestamp") == "(null)";
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope(
        "0", "", (fresh ? twoCategories("20261218") : Json{{"list", Json::array()}}).dump());
    reply.headers.emplace_back("Connection", "close");
    return reply;
  });
  GiftItem copy;
  copy.gift_Cid = "1";
  copy.gift_Cname = "热门";
  copy.gift_baseGoodId = "101";
  GiftItem poisoned = copy;
  // Differs from copy in its name alone, again with the NUL kept by the explicit length of 11.
  poisoned.gift_Name = std::string("礼物\0junk", 11);
  struct Case {
    const char* what;
    std::vector<GiftItem> stored;
    std::string stamp;
  };
  // The first two cases damage the catalogue under a good stamp, the third damages the stamp
  // beside a good gift: 8 digits, the NUL and two characters of 3 bytes make 15. Either fault
  // alone must cause a full request.
  const Case cases[] = {
      {"5000 copies of one gift", std::vector<GiftItem>(5000, copy), "20261217"},
      {"a name with a NUL", {poisoned}, "20261217"},
      {"a stamp with a NUL", {copy}, std::string("20261217\0字字", 15)},
  };
  for (const auto& c : cases) {
    // What an earlier run stored (the store itself checks nothing).
    env.store->insertGiftListDataWith(c.stored);
    // The insert finishes on a later turn of the loop. A sync begun before that would overlap the
    // rewrite that is still running.
    ASSERT_TRUE(env.loop.runUntil([&] { return !env.front->isUpdating(); }, 60s)) << c.what;
    // Saved after the insert, so the sync really finds a stamp it could send; otherwise "(null)"
    // below would prove nothing.
    env.updateCenter->saveTimestamp(c.stamp);
    sync();
    EXPECT_EQ(sentStamp(), "(null)") << c.what;
    EXPECT_THAT(storedIds(), ElementsAre("1/101", "1/102", "2/201", "2/202", "2/203")) << c.what;
    // The planted stamps begin with 20261217, so 20261218 can only come from the fresh reply.
    EXPECT_EQ(env.updateCenter->getTimestamp(), "20261218") << c.what;
  }
}

TEST(GiftListParsers, APackageReplyOfTwoElementsGivesTwoRecordsOfThePackageTab) {
  const Json content = {{"tab_name", "背包"},
                        {"list",
                         {{{"end_time", "2026-12-31"},
                           {"goods_count", 3},
                           {"base_goods_id", "7001"},
                           {"m_i64ID", "9001"},
                           {"name", "爱心"},
                           {"unit", "个"},
                           {"url", "http://icons/7001.png"},
                           {"isShowVideoArea", true},
                           {"succ_tips", "爱心已送出"}},
                          {{"goods_count", "x"}, {"base_goods_id", nullptr}, {"isShowVideoArea", "0"}}}}};
  // The second element has wrong types and missing fields, yet it is kept as a record with default
  // values instead of being dropped or failing the whole list.
  const auto gifts = GiftListRequests::parsePackgiftRecourceRequestData(content);
  ASSERT_EQ(gifts.size(), 2u);
  for (const auto& g : gifts) {
    // The tab's id is the same for every package record and does not come from the reply, while
    // its name is the reply's tab_name.
    EXPECT_EQ(g.gift_Cid, "99999");
    EXPECT_EQ(g.gift_Cname, "背包");
  }
  EXPECT_EQ(gifts[0].gift_Num, 3);
  // The package reply names its fields differently from the catalogue: gift_goodId is read from
  // m_i64ID here, not from good_id.
  EXPECT_EQ(gifts[0].gift_goodId, "9001");
  EXPECT_TRUE(gifts[0].gift_InLiveRoom);
  EXPECT_EQ(gifts[0].gift_Toast, "爱心已送出");
  EXPECT_EQ(gifts[1].gift_Num, 0) << "a count that is not a number reads 0";
  EXPECT_EQ(gifts[1].gift_baseGoodId, "") << "a null field reads as empty";
  // The flag arrives as the text "0" here and as a JSON true in the first element; both forms have
  // to be understood.
  EXPECT_FALSE(gifts[1].gift_InLiveRoom);
}

}  // namespace
