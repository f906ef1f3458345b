// The loopback community service answers the client's requests from its world, over HTTP.
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "peers/world/CommunityService.h"

namespace {

using Json = nlohmann::ordered_json;

// GoogleTest builds a new fixture for each test, so every test starts a service of its own and
// nothing done in one world reaches another.
class CommunityWorldTest : public ::testing::Test {
 protected:
  // No clips: the world's HTTP side and room servers only.
  peers::CommunityService service{{}};

  // The "content" of a reply to `path`, with its state.
  Json get(const std::string& path, std::string* state = nullptr, const httplib::Headers& headers = {}) {
    httplib::Client client(service.baseUrl());
    const auto result = client.Get(path, headers);
    // EXPECT rather than ASSERT, since ASSERT returns without a value and this function must
    // return a Json; the early return below keeps the null result from being dereferenced.
    EXPECT_TRUE(result) << path;
    if (!result) return {};
    // A refusal is also an HTTP 200: codes such as "404" or "202" travel in the body's state, so
    // callers that expect one pass a state pointer.
    EXPECT_EQ(result->status, 200) << path;
    const auto json = Json::parse(result->body, nullptr, false);
    if (state) *state = json.value("state", "");
    // A reply without content gives a null Json, so a test of a refusal can look at the state
    // alone.
    return json.contains("content") ? json["content"] : Json();
  }
};

TEST_F(CommunityWorldTest, CategoriesCoverEveryKindAndTheirListsAnswer) {
  const auto list = get("/index/gethothubcate.do")["list"];
  ASSERT_GE(list.size(), 4u);
  std::set<std::string> types;
  for (const auto& category : list) {
    types.insert(category["cat_type"].get<std::string>());
    if (category["cat_type"] == "1") {
      // Three tabs, so the home index has one to leave out.
      ASSERT_EQ(category["tablist"].size(), 3u);
      const std::string tabUrl = category["tablist"][0]["tab_url"];
      // The tab's URL is absolute while get() takes a path, so the base URL is cut from its front
      // before the page is added.
      const auto hot = get(tabUrl.substr(service.baseUrl().size()) + "?page=1")["list"];
      ASSERT_FALSE(hot.empty());
      EXPECT_EQ(hot[0]["list"].size(), 4u);
    }
  }
  // Exact equality: a missing kind fails the test, and so does a new one. Several categories may
  // share a kind, as the set keeps each value once.
  EXPECT_EQ(types, (std::set<std::string>{"0", "1", "2"}));
}

TEST_F(CommunityWorldTest, ACategoryOfThirtyRoomsComesInThreePages) {
  int rooms = 0;
  for (int page = 1; page <= 3; ++page) {
    // Pages count from 1, and the reply gives its page numbers as strings, hence the to_string in
    // the comparison below.
    const auto content = get("/index/getroomlist.do?cat=2&page=" + std::to_string(page));
    EXPECT_EQ(content["page"]["totalpage"], "3");
    EXPECT_EQ(content["page"]["curpage"], std::to_string(page));
    for (const auto& room : content["list"]) {
      EXPECT_NE(room["roomid"], "");
      EXPECT_NE(room["roomid"], "0");
      ++rooms;
    }
  }
  // Only the total over the three pages is fixed, not how many rooms each page holds.
  EXPECT_EQ(rooms, 30);
}

TEST_F(CommunityWorldTest, ARoomsOwnRecordSaysWhetherItTakesSongRequests) {
  struct Case {
    std::string roomId;
    std::string state;
    std::string song;  // "" when no record comes
  };
  // "12345x" begins with a room that exists, so it shows that the whole id must match: a number
  // parse stopping at the x would find the music hall.
  const std::vector<Case> cases = {
      {"12345", "0", "1"},   // the music hall
      {"100101", "0", "1"},  // a music room
      {"100201", "0", "0"},  // a chat room
      {"999999", "404", ""}, {"12345x", "404", ""},
  };
  for (const auto& c : cases) {
    std::string state;
    const auto content = get("/room/getroominfo.do?room_id=" + c.roomId, &state);
    EXPECT_EQ(state, c.state) << c.roomId;
    // A refused id has no content, and value() throws on a null Json, so the checks below are for
    // found rooms only.
    if (c.song.empty()) continue;
    EXPECT_EQ(content.value("room_id", ""), c.roomId);
    EXPECT_NE(content.value("room_name", ""), "");
    EXPECT_EQ(content.value("alert", ""), "0") << "this world admits every guest";
    EXPECT_EQ(content.value("song", ""), c.song) << c.roomId;
  }
}

TEST_F(CommunityWorldTest, TheVersionCheckOffersTheNewestVersionTheWorldWasGiven) {
  EXPECT_EQ(get("/system/checkversion.do?platform=iPhone&ver=1.2.0")["ver"], "1.2.0") << "by default: the asker's own";
  peers::CommunityService::Options options;
  options.newestVersion = "9.0";
  peers::CommunityService newer(options);
  // get() talks to the fixture's service, so this second one, with its own base URL, needs its own
  // client.
  httplib::Client client(newer.baseUrl());
  const auto result = client.Get("/system/checkversion.do?platform=iPhone&ver=1.2.0");
  ASSERT_TRUE(result);
  EXPECT_EQ(Json::parse(result->body)["content"]["ver"], "9.0");
}

TEST_F(CommunityWorldTest, AnAccountLogsInWithItsPasswordAndAgainWithItsToken) {
  std::string state;
  get("/user/login.do?kuvkuv_id=880001&password=wrong", &state);
  // A wrong password gives 201, while an unknown token further down gives 202, so a client can
  // tell the two refusals apart.
  EXPECT_EQ(state, "201");
  const auto& account = service.world().accounts().front();
  const auto answer = get("/user/login.do?kuvkuv_id=" + account.userId + "&password=" + account.password, &state);
  EXPECT_EQ(state, "0");
  EXPECT_EQ(answer["kuvkuv_name"], account.name);
  // The login's "meck" is the token; the check below takes it inside the path itself, not as a
  // query parameter.
  const std::string token = answer["meck"];
  get("/mcheck=" + token, &state);
  EXPECT_EQ(state, "0");
  get("/mcheck=unknown", &state);
  EXPECT_EQ(state, "202");
}

// The profile answers whoever asks: the logged-in account by its token, else the guest.
TEST_F(CommunityWorldTest, TheProfileIsTheAskersOwn) {
  const auto& account = service.world().accounts().front();
  std::string state;
  const std::string token =
      get("/user/login.do?kuvkuv_id=" + account.userId + "&password=" + account.password, &state)["meck"];
  ASSERT_FALSE(token.empty());
  // Here the token goes in a request header. Leaving the header out gives the guest, but a token
  // that is not known is refused with 202 instead of falling back to the guest.
  EXPECT_EQ(get("/user/getuserinfo.do", &state, {{"meck", token}})["kuvkuv_id"], account.userId);
  EXPECT_EQ(get("/user/getuserinfo.do", &state)["kuvkuv_id"], service.world().guest().userId);
  get("/user/getuserinfo.do", &state, {{"meck", "stale"}});
  EXPECT_EQ(state, "202");
}

TEST_F(CommunityWorldTest, AnchorPicturesArePngs) {
  httplib::Client client(service.baseUrl());
  const auto result = client.Get("/pic/anchor/890101_hd.png");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->get_header_value("Content-Type"), "image/png");
  // A PNG file starts with one non-ASCII byte, and the letters follow at offsets 1 to 3.
  EXPECT_EQ(result->body.substr(1, 3), "PNG");
}

TEST_F(CommunityWorldTest, TheGiftCatalogueIsNewOnceAndItsSuperGiftsHaveArchivesWithTheirGifs) {
  // This timestamp is not one the catalogue carries, so the full list comes; sending back the
  // stamp from the reply then gives an empty list.
  const auto catalogue = get("/room/getgiftlist.do?timestamp=(null)");
  ASSERT_EQ(catalogue["list"].size(), 2u);
  // The reply's key is spelled differently from the query's "timestamp"; both must stay as they
  // are for the lookup to work.
  const std::string stamp = catalogue["timestmap"];
  EXPECT_TRUE(get("/room/getgiftlist.do?timestamp=" + stamp)["list"].empty()) << "a current client gets no list";
  std::vector<std::string> supers;
  for (const auto& category : catalogue["list"]) {
    for (const auto& gift : category["list"]) {
      if (gift["is_super"] == "1") supers.push_back(gift["base_good_id"]);
    }
  }
  ASSERT_EQ(supers.size(), 3u);
  const std::string prefix = catalogue["super_gift_prefix"];
  httplib::Client client(service.baseUrl());
  for (const auto& id : supers) {
    // An archive's address is prefix, gift id and suffix joined, all three taken from the
    // catalogue, with the base URL cut off again for the client.
    const auto archive =
        client.Get(prefix.substr(service.baseUrl().size()) + id + std::string(catalogue["super_gift_suffix"]));
    ASSERT_TRUE(archive);
    ASSERT_EQ(archive->status, 200);
    EXPECT_EQ(archive->body.substr(0, 4), std::string("PK\x03\x04", 4));
    // The entry's name sits right after the local header; its data (stored or deflated) follows.
    EXPECT_EQ(archive->body.substr(30, id.size() + 4), id + ".gif");
  }
  const auto package = get("/user/getpackagegiftinfo.do");
  EXPECT_EQ(package["tab_name"], "背包");
  EXPECT_EQ(package["list"].size(), 2u);
  const auto icon = client.Get("/gift/icon/201.png");
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->body.substr(1, 3), "PNG");
}

}  // namespace
