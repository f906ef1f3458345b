// The gift catalogue and the visited-room store on real SQLite files in a private sandbox.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "foundation/KuvApplication.h"
#include "gifts/GiftDataBase.h"
#include "platform/AppFolders.h"
#include "platform/NotificationCenter.h"
#include "platform/TestMainLoop.h"
#include "platform/UserDefaults.h"
#include "shell/HistoryManager.h"
#include "support/CommaLocale.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

// Gives the test a private folder as sandbox root before its body makes a store, so the database
// files of one test are not seen by the next. The folder is declared before the loop and therefore
// outlives it.
class StoreTest : public ::testing::Test {
 protected:
  StoreTest() { platform::AppFolders::setSandboxRoot(dir_.path()); }
  // The standard defaults are shared by the whole process, so a value set by one test, such as the
  // super gift address halves, would still be there in the next without this reset.
  ~StoreTest() override { platform::UserDefaults::standard().reset(); }

  // Runs the loop until a callback has filled the slot, then returns a copy of the value. On a
  // timeout the expectation fails but the test goes on with a default T{}.
  template <class T>
  T wait(std::optional<T>& slot) {
    EXPECT_TRUE(loop.runUntil([&] { return slot.has_value(); }, 30s));
    return slot.value_or(T{});
  }

  testsupport::TempDir dir_;
  platform::TestMainLoop loop{platform::ClockMode::Real};
};

// Look-ups go by gift_baseGoodId, not by gift_goodId, so base is the id to ask for. With base "10"
// the row gets goodId "g10" and an icon address ending in "/10".
GiftItem gift(const std::string& cid, const std::string& cname, const std::string& base, const std::string& name,
              const std::string& isSuper = "0") {
  GiftItem g;
  g.gift_Cid = cid;
  g.gift_Cname = cname;
  g.gift_baseGoodId = base;
  g.gift_goodId = "g" + base;
  g.gift_Name = name;
  g.gift_Price = "100";
  g.gift_Unit = "个";
  g.gift_Icon = "http://gift/" + base;
  g.gift_isSuper = isSuper;
  return g;
}

class Delegate : public GiftDataBaseInsertCompletedDelegate {
 public:
  void giftDataBaseInsertCompleted() override { ++calls; }
  int calls = 0;
};

std::vector<std::string> names(const std::vector<GiftItem>& gifts) {
  std::vector<std::string> out;
  out.reserve(gifts.size());
  for (const auto& g : gifts) out.push_back(g.gift_Name.value_or("?"));
  return out;
}

// Rewrites the catalogue and waits for its notification.
void rewrite(GiftDataBase& store, const std::vector<GiftItem>& gifts, platform::TestMainLoop& loop) {
  int done = 0;
  // Observing starts before the insert, so the notification cannot slip by. The token is a local
  // and has to live until the wait ends, because dropping it would end the observation.
  auto token = platform::NotificationCenter::defaultCenter().observe(kUpdateGiftListCompletedNotification, nullptr,
                                                                     [&](const platform::Notification&) { ++done; });
  store.insertGiftListDataWith(gifts);
  ASSERT_TRUE(loop.runUntil([&] { return done == 1; }, 30s));
}

TEST_F(StoreTest, AnEmptyCatalogueAnswersEmptyListsAndNoGift) {
  auto store = GiftDataBase::make();
  // The outer optional tells whether the callback has run, the inner one is its answer. An empty
  // catalogue gives a list with no entries, while an unknown gift gives nullopt.
  std::optional<std::optional<std::vector<GiftItem>>> categories;
  store->selectGiftCategoryNameWithcompleted([&](auto list) { categories = std::move(list); });
  std::optional<std::optional<GiftItem>> found;
  store->selectGiftItemWithGiftId("1", [&](auto g) { found = std::move(g); });
  ASSERT_TRUE(loop.runUntil([&] { return categories && found; }, 30s));
  ASSERT_TRUE(*categories);
  EXPECT_TRUE((*categories)->empty());
  EXPECT_FALSE(*found);
  EXPECT_EQ(store->getGiftItemWithGiftId("1"), std::nullopt);
}

TEST_F(StoreTest, ARewriteReplacesTheCatalogueAndLookupsTakeTheFirstRow) {
  auto store = GiftDataBase::make();
  auto delegate = std::make_shared<Delegate>();
  store->setDelegate(delegate);
  rewrite(*store, {gift("1", "热门", "10", "old")}, loop);
  // Two rows have id 10 and none is named "old", so the look-up must find "first": the old row is
  // gone and the earlier of the two wins. The apostrophe in "Queen's rose" must not end an SQL
  // string.
  rewrite(
      *store,
      {gift("2", "豪华", "20", "Queen's rose", "1"), gift("1", "热门", "10", "first"),
       gift("1", "热门", "10", "second"), gift("2", "豪华", "30", "plain", "0"), gift("2", "豪华", "40", "ten", "10"),
       gift("3", "新", "50", "empty", ""), gift("3", "新", "60", "minus", "-1"), gift("3", "新", "70", "letter", "a")},
      loop);
  EXPECT_EQ(delegate->calls, 2);

  std::optional<std::optional<GiftItem>> first;
  std::optional<std::optional<GiftItem>> second;
  store->selectGiftItemWithGiftId("10", [&](auto g) { first = std::move(g); });
  store->selectGiftItemWithGiftId("20", [&](auto g) { second = std::move(g); });
  ASSERT_TRUE(loop.runUntil([&] { return first && second; }, 30s));
  ASSERT_TRUE(*first);
  EXPECT_EQ((*first)->gift_Name, "first") << "each look-up hears its own answer";
  ASSERT_TRUE(*second);
  EXPECT_EQ((*second)->gift_Name, "Queen's rose");
  EXPECT_EQ(store->getGiftItemWithGiftId("20")->gift_Icon, "http://gift/20");

  std::optional<std::optional<std::vector<GiftItem>>> supers;
  std::optional<std::optional<std::vector<GiftItem>>> categories;
  store->selectSuperGiftListCompleted([&](auto list) { supers = std::move(list); });
  store->selectGiftCategoryNameWithcompleted([&](auto list) { categories = std::move(list); });
  ASSERT_TRUE(loop.runUntil([&] { return supers && categories; }, 30s));
  // Of the eight rows only those marked "1" and "10" count as super gifts; "0", the empty mark,
  // "-1" and "a" do not.
  EXPECT_THAT(names(**supers), ElementsAre("Queen's rose", "ten"));
  std::vector<std::string> cats;
  for (const auto& c : **categories) cats.push_back(*c.gift_Cid + ":" + *c.gift_Cname);
  // Eight rows give three categories, in the order in which each first appears in the catalogue
  // and not sorted by id: 2, then 1, then 3.
  EXPECT_THAT(cats, ElementsAre("2:豪华", "1:热门", "3:新"));
  // A column the category query does not read (NULL) reads as empty, never as "(null)".
  EXPECT_EQ((**categories)[0].gift_Name, "");
  EXPECT_THAT(names(*store->selectGiftListWithGiftCategoryID("1")), ElementsAre("first", "second"));
}

// Stands in for the catalogue sync: keeps its updating mark and the pending time stamp.
class SyncHook : public GiftCatalogueSyncHook {
 public:
  void giftCatalogueRewriteStarted() override {
    isUpdating = true;
    events.push_back("start");
  }
  void giftCatalogueRewriteEnded(bool allInserted) override {
    isUpdating = false;
    events.push_back(allInserted ? "end ok" : "end failed");
    if (allInserted) savedTimestamp = pendingTimestamp;
  }
  bool isUpdating = false;
  std::string pendingTimestamp;
  std::string savedTimestamp;
  std::vector<std::string> events;
};

TEST_F(StoreTest, TheSyncHookMarksTheRewriteAndSavesTheStampOnlyWhenTheWholeRewriteHeld) {
  auto store = GiftDataBase::make();
  auto delegate = std::make_shared<Delegate>();
  auto hook = std::make_shared<SyncHook>();
  store->setDelegate(delegate);
  store->setSyncHook(hook);
  // Writes down whether the updating mark was still set when the notification went out, which puts
  // the order start, post, end into one list of events.
  auto token = platform::NotificationCenter::defaultCenter().observe(
      kUpdateGiftListCompletedNotification, nullptr, [&](const platform::Notification&) {
        hook->events.push_back(hook->isUpdating ? "posted while updating" : "posted after");
      });

  hook->pendingTimestamp = "1700000000";
  store->insertGiftListDataWith({gift("1", "热门", "10", "a")});
  EXPECT_TRUE(hook->isUpdating);  // marked at once, before the worker runs
  // Waits for the mark rather than for the notification, because the notification is posted while
  // the mark is still set and the rewrite has not yet been reported as ended.
  ASSERT_TRUE(loop.runUntil([&] { return !hook->isUpdating; }, 30s));
  EXPECT_EQ(hook->savedTimestamp, "1700000000");
  EXPECT_EQ(delegate->calls, 1);

  // A gift without a category breaks its insert (cID is NOT NULL): the stamp stays the old one.
  hook->pendingTimestamp = "1800000000";
  GiftItem broken = gift("1", "热门", "11", "b");
  broken.gift_Cid.reset();
  // The good gift "c" goes before the broken one, so by the time the insert fails there is
  // something to roll back.
  store->insertGiftListDataWith({gift("1", "热门", "12", "c"), broken});
  ASSERT_TRUE(loop.runUntil([&] { return !hook->isUpdating; }, 30s));
  EXPECT_EQ(hook->savedTimestamp, "1700000000");
  // A failed rewrite still posts the notification but does not call the delegate, so the count
  // stays at one.
  EXPECT_EQ(delegate->calls, 1);
  EXPECT_THAT(hook->events,
              ElementsAre("start", "posted while updating", "end ok", "start", "posted while updating", "end failed"));
  // The rewrite is one transaction: the failed insert left the old catalogue whole.
  std::optional<std::optional<std::vector<GiftItem>>> all;
  store->selectAllGiftListCompleted([&](auto list) { all = std::move(list); });
  ASSERT_TRUE(loop.runUntil([&] { return all.has_value(); }, 30s));
  EXPECT_THAT(names(**all), ElementsAre("a"));
}

TEST_F(StoreTest, TheSuperGiftAddressHalvesLiveInTheUserDefaults) {
  auto store = GiftDataBase::make();
  // A half that was not saved reads as the text "(null)", not as an empty string.
  EXPECT_EQ(store->getSuperGiftUrl_prefix(), "(null)");
  store->setSuperGiftUrl_prefix("http://cdn/gift_");
  store->setSuperGiftUrl_suffix(".zip");
  EXPECT_EQ(store->getSuperGiftUrl_prefix(), "http://cdn/gift_");
  EXPECT_EQ(store->getSuperGiftUrl_suffix(), ".zip");
}

TEST_F(StoreTest, AVisitIsOneRowPerRoomNewestFirstAtMostTwenty) {
  // One room more than the list holds. Each insert goes through a newly made manager, so the rows
  // have to outlive the object that wrote them.
  for (int i = 1; i <= 21; ++i) {
    QVRoomItem r;
    r.roomId = std::to_string(i);
    r.roomName = "房间'" + std::to_string(i);
    EXPECT_TRUE(HistoryManager::make()->insertVisterRoomItem(r));
  }
  QVRoomItem again;
  again.roomId = "1";
  again.roomName = "renamed";
  EXPECT_TRUE(HistoryManager::make()->insertVisterRoomItem(again));
  EXPECT_FALSE(HistoryManager::make()->insertVisterRoomItem(QVRoomItem{})) << "no id, no row";

  auto store = HistoryManager::make();
  std::optional<std::vector<QVRoomItem>> rooms;
  store->localVisterHistoryList([&](auto list) { rooms = std::move(list); });
  const auto list = wait(rooms);
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list[0].roomId, "1");
  EXPECT_EQ(list[0].roomName, "renamed");
  EXPECT_EQ(list[1].roomId, "21");
  EXPECT_EQ(list[1].roomName, "房间'21");
  // The list is 1, moved to the top by its second visit, then 21 down to 3: 1 + 19 = 20 rooms.
  // Room 2 is the one left out.
  EXPECT_EQ(list.back().roomId, "3");

  bool deleted = false;
  store->deleteVisterRoomWithId("21", [&](bool ok) { deleted = ok; });
  ASSERT_TRUE(loop.runUntil([&] { return deleted; }, 30s));
  rooms.reset();
  store->localVisterHistoryList([&](auto l) { rooms = std::move(l); });
  // With 21 gone the list is 1, then 20 down to 2, again 20 rooms. Room 2 was still stored, so the
  // limit of twenty applies to the rows that are read and not to those kept.
  EXPECT_EQ(wait(rooms).back().roomId, "2") << "the 21st comes back into the list";
}

TEST_F(StoreTest, AStoreThatCannotOpenAnswersEveryAskAndRecordsNothing) {
  // A folder where the history's file belongs: the store cannot open it.
  std::filesystem::create_directories(std::filesystem::path(KuvApplication::userInfoPath()) / "DBCache" / "db_vh");
  auto store = HistoryManager::make();
  QVRoomItem room;
  room.roomId = "7";
  EXPECT_FALSE(store->insertVisterRoomItem(room));
  // An optional, so that a callback that never ran differs from one that reported false.
  std::optional<bool> deleted;
  store->deleteVisterRoomWithId("7", [&](bool ok) { deleted = ok; });
  ASSERT_TRUE(loop.runUntil([&] { return deleted.has_value(); }, 30s)) << "the deletion never completed";
  EXPECT_FALSE(*deleted);
  std::optional<std::vector<QVRoomItem>> rooms;
  store->localVisterHistoryList([&](auto list) { rooms = std::move(list); });
  EXPECT_TRUE(wait(rooms).empty());
}

}  // namespace
