// The home lists' rules, the home index's category forms, and a hot-list room tap.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "ShellTestEnvironment.h"
#include "dataservice/QVRoomItem.h"
#include "platform/Analytics.h"
#include "platform/ui/Label.h"
#include "screens/BaseUIViewController.h"
#include "screens/QVNavigationController.h"
#include "shell/home/HomeListRules.h"
#include "shell/home/IndexHotDetailListViewController.h"
#include "shell/home/IndexHotViewController.h"
#include "shell/home/IndexViewController.h"

namespace {

// Each text is derived from the id, so expected values can be worked out by hand: id "12345" gives
// the name "房间12345" and the anchor id "8812345". The two picture addresses differ so that a test
// can tell which one was picked, and an empty `anchor` or `hd` exercises the fallbacks.
IndexRoomItem room(const std::string& id, const std::string& anchor = "主播", const std::string& hd = "http://x/hd") {
  IndexRoomItem r;
  r.index_roomId = id;
  r.index_roomName = "房间" + id;
  r.index_anchorName = anchor;
  r.index_anchorId = "88" + id;
  r.index_anchorIcon = "http://x/small";
  r.index_anchorIconHD = hd;
  r.index_roomOnline = "12";
  return r;
}

// The ids count up from 100, so the rooms are distinct and numeric. `lists` is set even for zero
// rooms, unlike in a default-made item, where it stays unset.
IndexRecommendItem section(size_t rooms) {
  IndexRecommendItem s;
  s.sectionTitle = "音乐";
  s.lists.emplace();
  for (size_t i = 0; i < rooms; ++i) s.lists->push_back(room(std::to_string(100 + i)));
  return s;
}

TEST(HomeListRules, RowsAndTexts) {
  // The height grows by rows of two rooms: one or two rooms give 162, three or four give 280, so
  // the second row adds 118. An item without any list still gets the height of one row.
  EXPECT_EQ(HomeListRules::recommendRowHeight(section(1)), 162);
  EXPECT_EQ(HomeListRules::recommendRowHeight(section(2)), 162);
  EXPECT_EQ(HomeListRules::recommendRowHeight(section(3)), 280);
  EXPECT_EQ(HomeListRules::recommendRowHeight(section(4)), 280);
  EXPECT_EQ(HomeListRules::recommendRowHeight(IndexRecommendItem{}), 162);
  // Two rooms share a row and an odd one takes a row of its own: 3 rooms give 2 rows, 30 give 15.
  // No rooms give no rows, whereas the recommend height above stays at one row.
  for (const auto& [rooms, rows] : std::vector<std::pair<size_t, int>>{{0, 0}, {1, 1}, {2, 1}, {3, 2}, {30, 15}}) {
    EXPECT_EQ(HomeListRules::roomListRows(rooms), rows) << rooms;
  }
  // The third room (tag 1003) of row 2.
  EXPECT_EQ(HomeListRules::homeItemClickLabel(1003, 2), "11");
  // Both labels fit a position counted from one with four rooms to a row: 0 * 4 + 1 = 1 here, and
  // 2 * 4 + 3 = 11 above.
  EXPECT_EQ(HomeListRules::homeItemClickLabel(1001, 0), "1");
  // An empty anchor name falls back to the room's name, and below an empty HD picture falls back
  // to the small one.
  EXPECT_EQ(HomeListRules::shownName(room("1", "")), "房间1");
  EXPECT_EQ(HomeListRules::shownName(room("1", "小鹿")), "小鹿");
  EXPECT_EQ(HomeListRules::pictureUrl(room("1", "a", "")), "http://x/small");
  EXPECT_EQ(HomeListRules::pictureUrl(room("1")), "http://x/hd");
  // The leading space belongs to the text, so the comparison is exact.
  EXPECT_EQ(HomeListRules::onlineText(room("1")), " 12");
}

// Every dropped room has its own reason: "0" and "000" are both zero, "" is empty, "x1" is not a
// number, and the second "12" is a repeat. The rooms that remain keep their order.
TEST(HomeListRules, RoomsThatCannotBeEnteredOrRepeatAreLeftOut) {
  const auto shown =
      HomeListRules::shownRooms({room("12"), room("0"), room(""), room("12"), room("x1"), room("000"), room("13")});
  // Fatal on purpose: with fewer than two rooms, the indexing below would read past the end.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].index_roomId, "12");
  EXPECT_EQ(shown[1].index_roomId, "13");
}

// With zero tabs the tab array stays unset rather than empty. The second tab gets layout type "3"
// and the others "1". The id is "c" plus the type, which is the key the tests look for in the
// index's controllers. The loopback addresses keep requests on this machine.
CategoryItem category(const std::string& type, size_t tabs) {
  CategoryItem c;
  c.categoryId = "c" + type;
  c.categoryName = "分类" + type;
  c.categoryType = type;
  c.categoryUrl = "http://127.0.0.1:9/list?cat=1";
  c.categoryWebPageUrl = "http://127.0.0.1:9/page.html";
  if (tabs > 0) c.categoryIndexTabsArray.emplace();
  for (size_t i = 0; i < tabs; ++i) {
    IndexTabsItem tab;
    tab.indexTabs_id = std::to_string(i + 1);
    tab.indexTabs_title = "标签" + tab.indexTabs_id;
    tab.indexTabs_layoutType = i == 1 ? "3" : "1";
    tab.indexTabs_requestUrl = "http://127.0.0.1:9/hot" + tab.indexTabs_id;
    c.categoryIndexTabsArray->push_back(tab);
  }
  return c;
}

class HomeIndexTest : public ::testing::Test {
 protected:
  // Declared first, so the environment exists before the window and the index are built and
  // outlives both of them.
  ShellTestEnvironment env;
  std::shared_ptr<platform::ui::Window> window = std::make_shared<platform::ui::Window>();
  std::shared_ptr<IndexViewController> index = IndexViewController::make();

  // The same navigation controller is made the window's root and registered with the screen hooks.
  // The loop is then drained so that work started by showing the index does not run in the middle
  // of a test.
  void SetUp() override {
    window->makeKeyAndVisible();
    auto navigation = QVNavigationController::withRootViewController(index);
    window->setRootViewController(navigation);
    ScreenHooks::setRootNavigationController(navigation);
    env.loop.runUntilIdle();
  }
};

// One index is loaded four times in a row, so each step also checks that the form before it was
// taken down. Type "1" gives tabs, "0" and "2" give a single controller stored under the
// category's id, and "7" gives a title alone.
TEST_F(HomeIndexTest, TheCategoryTypeDecidesTheForm) {
  index->loadCurrentIndexWithItem(category("1", 3));
  // Three tabs: two are shown, and the category keeps only those.
  ASSERT_TRUE(index->currentCategoryItem());
  EXPECT_EQ(index->currentCategoryItem()->categoryIndexTabsArray->size(), 2u);
  EXPECT_TRUE(index->slideSwitchView());
  EXPECT_FALSE(index->segmentButtonNavigation()->isHidden());
  EXPECT_TRUE(index->indexTitleLabel()->isHidden());

  index->loadCurrentIndexWithItem(category("0", 0));
  EXPECT_FALSE(index->slideSwitchView());
  ASSERT_EQ(index->indexControllersDict().count("c0"), 1u);
  EXPECT_TRUE(std::dynamic_pointer_cast<IndexHotDetailListViewController>(index->indexControllersDict().at("c0")));
  EXPECT_TRUE(index->segmentButtonNavigation()->isHidden());
  EXPECT_EQ(index->indexTitleLabel()->text(), "分类0");

  index->loadCurrentIndexWithItem(category("2", 0));
  // A size of one shows that the controller of "c0" was dropped, not kept beside the new one.
  EXPECT_EQ(index->indexControllersDict().size(), 1u);
  EXPECT_EQ(index->indexControllersDict().count("c2"), 1u);

  index->loadCurrentIndexWithItem(category("7", 0));
  EXPECT_TRUE(index->indexControllersDict().empty());
  EXPECT_EQ(index->indexTitleLabel()->text(), "分类7");
}

TEST_F(HomeIndexTest, NoCategoryShowsTheFailureView) {
  index->loadCurrentIndexWithItem(std::nullopt);
  ASSERT_TRUE(index->failureView());
  // A superview proves that the failure view was attached, not merely created.
  EXPECT_TRUE(index->failureView()->superview());
  EXPECT_EQ(index->failureView()->tag(), IndexViewController::kFailureViewTag);
}

TEST_F(HomeIndexTest, AHotListRoomTapEntersTheRoomWithItsAnchorAndLogsIt) {
  std::shared_ptr<QVRoomItem> entered;
  std::optional<std::string> target;
  // Replaces the room screen with a bare controller and keeps what it was asked for. The second
  // argument is expected to be the anchor's id, not the room's.
  ScreenHooks::setLiveRoomScreenMaker([&](const std::shared_ptr<QVRoomItem>& r, const std::optional<std::string>& t) {
    entered = r;
    target = t;
    return std::make_shared<BaseUIViewController>();
  });
  // Tabs "1" and "2" each have their own analytics label. Tab "7" has none, so no enterRoom record
  // may appear for it, though the usage log is written in all three passes.
  for (const auto& [tabId, label] :
       std::vector<std::pair<std::string, std::string>>{{"1", "首页-正在直播"}, {"2", "首页-火爆房间"}, {"7", ""}}) {
    // The records are shared by the whole process; without clearing them, the pass for tab "7"
    // would find the enterRoom record of an earlier pass.
    platform::Analytics::shared().clear();
    auto hot = IndexHotViewController::make(nullptr, {});
    IndexTabsItem tab;
    tab.indexTabs_id = tabId;
    tab.indexTabs_cId = "1";
    tab.indexTabs_requestUrl = "http://127.0.0.1:9/hot";
    hot->loadIndexPageWithCategoryItem(tab);
    std::vector<std::pair<int32_t, std::vector<std::string>>> logged;
    hot->setUsageLogger([&](int32_t code, const std::vector<std::string>& v) { logged.emplace_back(code, v); });
    // Tag 1001 in row 0 is position "1", the last of the logged values after the tab id, the room
    // id and the anchor id.
    hot->didTapIndexIconWithItem(room("12345"), 1001, 0);
    ASSERT_TRUE(entered);
    EXPECT_EQ(entered->roomId, "12345");
    EXPECT_EQ(entered->roomName, "房间12345");
    EXPECT_EQ(target, "8812345");
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].first, 10000001);
    EXPECT_EQ(logged[0].second, (std::vector<std::string>{tabId, "12345", "8812345", "1"}));
    const auto records = platform::Analytics::shared().records();
    const auto enterRoom =
        std::find_if(records.begin(), records.end(), [](const auto& r) { return r.name == "enterRoom"; });
    if (label.empty()) {
      EXPECT_EQ(enterRoom, records.end()) << tabId;
    } else {
      // Must be fatal, because the next line dereferences the iterator.
      ASSERT_NE(enterRoom, records.end()) << tabId;
      EXPECT_EQ(enterRoom->attributes.at("label"), label);
    }
    env.loop.advance(platform::seconds(1));
  }
}

}  // namespace
