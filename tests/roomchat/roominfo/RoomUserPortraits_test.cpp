// Portraits of the information tab's rows: which users a pass asks for, what it downloads, and
// which downloads it takes.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/ImageDownloadOperationItem.h"
#include "platform/NotificationCenter.h"
#include "roomchat/RoomChatTestEnvironment.h"
#include "roomchat/roominfo/QVRoomInfoLiteTab.h"

namespace {

namespace ui = platform::ui;

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream s(text);
  for (std::string part; std::getline(s, part, ',');) parts.push_back(part);
  return parts;
}

// A room of `count` users "1000".."1000+count-1"; the ones at `guests` rows have guest ids.
RoomMembers::UserList crowdOf(int count, const std::set<int>& guests = {}) {
  RoomMembers::UserList list;
  for (int i = 0; i < count; ++i) {
    list.push_back(roomUser(guests.count(i) ? "9000000000" + std::to_string(i) : std::to_string(1000 + i)));
  }
  return list;
}

class RoomUserPortraitsTest : public ::testing::Test {
 protected:
  // What the service's handlers touch is declared first: it outlives the service's threads.
  std::mutex mutex;
  std::vector<std::vector<std::string>> asked;  // the ids of each portrait request
  std::string picture = fileText(testsupport::sourceDir() / "resources" / "live_roomInfo_iconDefault@2x.png");
  RoomChatTestEnvironment env;
  std::shared_ptr<QVRoomInfoLiteTab> tab;

  void SetUp() override {
    // The request names the path with two slashes, as the service has always been asked.
    env.service.setHandler("//user/getusercommoninfo.do", [this](const peers::HttpServicePeer::Seen& seen) {
      const auto ids = split(seen.params.count("uids") ? seen.params.at("uids") : "");
      {
        std::lock_guard lock(mutex);
        asked.push_back(ids);
      }
      nlohmann::ordered_json list = nlohmann::ordered_json::array();
      for (const auto& id : ids) {
        // User 1001's portrait is the default one.
        const std::string path = id == "1001" ? "/zoneportrait/default.jpg" : "/portrait/" + id + ".png";
        list.push_back({{"kuvkuv_id", id}, {"portrait", env.service.baseUrl() + path}});
      }
      peers::HttpServicePeer::Reply reply;
      reply.body = peers::HttpServicePeer::envelope("0", "", nlohmann::ordered_json{{"list", list}}.dump());
      return reply;
    });
    env.service.setHandler("/portrait/*", [this](const peers::HttpServicePeer::Seen&) {
      peers::HttpServicePeer::Reply reply;
      reply.body = picture;
      reply.contentType = "image/png";
      return reply;
    });
  }
  void show(RoomMembers::UserList users) {
    env.members->users = std::move(users);
    tab = QVRoomInfoLiteTab::make(env.context);
    env.window->setRootViewController(tab);
    env.loop.runUntilIdle();
  }
  std::vector<std::vector<std::string>> requests() {
    std::lock_guard lock(mutex);
    return asked;
  }
  bool waitForPortraits(size_t known) {
    return env.loop.runUntil([&] { return tab->portraits()->userIconImgPathDict().size() >= known; },
                             std::chrono::seconds(60));
  }
  std::vector<int> visibleRows() {
    std::vector<int> rows;
    for (const auto& p : tab->listTableView()->indexPathsForVisibleRows()) rows.push_back(p.row);
    return rows;
  }
  std::string idAt(int row) { return tab->audience().userAt(row)->userID; }
};

TEST_F(RoomUserPortraitsTest, AtTheTopOnlyTheVisibleRowsAreAskedForAndTheirCellsShowThePortraits) {
  show(crowdOf(60, {2}));
  ASSERT_TRUE(env.loop.runUntil([&] { return !requests().empty(); }, std::chrono::seconds(60)));
  const auto rows = visibleRows();
  ASSERT_FALSE(rows.empty());
  ASSERT_EQ(rows.front(), 0);
  std::vector<std::string> expected;
  for (int row : rows) {
    if (row != 2) expected.push_back(idAt(row));  // never the guest
  }
  EXPECT_EQ(requests().front(), expected);
  // Every asked user but 1001 (the default portrait, never downloaded) gets one.
  ASSERT_TRUE(waitForPortraits(expected.size() - 1));
  env.loop.runUntilIdle();
  EXPECT_EQ(tab->portraits()->knownPath("1001"), nullptr);
  EXPECT_EQ(env.service.requestCount("/zoneportrait/default.jpg"), 0u);
  for (int row : rows) {
    auto cell = std::dynamic_pointer_cast<RoomUserListTableCell>(tab->listTableView()->cellForRowAtIndexPath({0, row}));
    ASSERT_TRUE(cell);
    const auto* known = tab->portraits()->knownPath(idAt(row));
    EXPECT_EQ(cell->shownPortrait(), known ? *known : std::string(RoomUserListTableCell::kDefaultPortrait)) << row;
  }
  // A second pass with everyone known (or a guest, or the default) asks nothing; 1001 is asked again.
  tab->portraits()->getVisibleListTableViewMoreCellDic();
  env.loop.runUntil([&] { return requests().size() > 1; }, std::chrono::seconds(5));
  ASSERT_EQ(requests().size(), 2u);
  EXPECT_EQ(requests().back(), (std::vector<std::string>{"1001"}));
}

TEST_F(RoomUserPortraitsTest, InTheMiddleThreeRowsAboveAndBelowAreAskedForToo) {
  show(crowdOf(60, {22}));
  ASSERT_TRUE(env.loop.runUntil([&] { return !requests().empty(); }, std::chrono::seconds(60)));
  // The top rows' portraits arrive first (all but 1001's default), so which users are known when
  // the scrolled request goes out no longer depends on how fast the downloads are.
  ASSERT_TRUE(waitForPortraits(requests().front().size() - 1));
  env.loop.runUntilIdle();
  // Scroll so that row 20 is the first visible row, well below the first screen, then come to rest.
  tab->listTableView()->setContentOffset(ui::Point{0, tab->listTableView()->rectForRowAtIndexPath({0, 20}).origin.y});
  env.loop.runUntilIdle();
  const auto rows = visibleRows();
  ASSERT_EQ(rows.front(), 20);
  tab->scrollViewDidEndDecelerating(*tab->listTableView());
  ASSERT_TRUE(env.loop.runUntil([&] { return requests().size() == 2; }, std::chrono::seconds(60)));
  std::vector<std::string> expected;
  for (int row = 17; row <= rows.back() + 3; ++row) {
    if (row != 22) expected.push_back(idAt(row));  // never the guest
  }
  EXPECT_EQ(requests().back(), expected);
  EXPECT_EQ(requests().back().front(), "1017");
}

TEST_F(RoomUserPortraitsTest, ARoomOfGuestsAsksNothing) {
  show(crowdOf(5, {0, 1, 2, 3, 4}));
  tab->portraits()->getVisibleListTableViewMoreCellDic();
  env.loop.runUntil([&] { return !requests().empty(); }, std::chrono::seconds(3));
  EXPECT_TRUE(requests().empty());
}

TEST_F(RoomUserPortraitsTest, ADownloadThisTabDidNotQueueIsIgnored) {
  show(crowdOf(3));
  ASSERT_TRUE(waitForPortraits(2));  // 1000 and 1002 (1001 has the default portrait)
  const auto before = tab->portraits()->userIconImgPathDict();
  auto foreign = std::make_shared<ImageDownloadOperationItem>();
  foreign->imageUrl = "http://elsewhere/x.png";
  foreign->imagePath = "/tmp/elsewhere.png";
  foreign->userData = std::string("1001");  // a user of the list, but another requester's download
  foreign->owner = &env;
  platform::NotificationCenter::defaultCenter().post(
      kImageDownloadNotification, nullptr,
      {{kImageDownloadErrorCodeKey, 0},
       {kImageDownloadItemKey, std::shared_ptr<const ImageDownloadOperationItem>(foreign)}});
  EXPECT_EQ(tab->portraits()->userIconImgPathDict(), before);
  EXPECT_TRUE(tab->audience().userAt(1)->userListIConImgPath.empty());
}

}  // namespace
