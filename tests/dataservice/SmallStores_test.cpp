// The push-settings store and the quick-gift store, inspected with the sqlite3 tool.
#include <gtest/gtest.h>

#include "DataServiceTestSupport.h"
#include "dataservice/NimbleGiftData.h"
#include "dataservice/SystemSettingDataBase.h"

namespace {

// Writes to two SQLite-backed stores and checks the result both through the store and by querying
// the database file with a separate tool. Writes are asynchronous and report through a completion,
// which wait() turns into a plain bool by running the main loop; reads answer directly. The
// database files lie below the sandbox, which the fixture creates before a test body makes its
// store.
class SmallStores : public ::testing::Test {
 protected:
  dstest::Sandbox sandbox;
  // Runs an asynchronous store call and waits for its completion.
  bool wait(const std::function<void(std::function<void(bool)>)>& call) {
    // The optional tells "not answered yet" apart from an answer of false, which the loop
    // condition below depends on.
    std::optional<bool> result;
    call([&](bool ok) { result = ok; });
    dstest::runMainUntil([&] { return result.has_value(); });
    return result.value_or(false);
  }
};

PushSettingItem rule(const char* open, const char* start) {
  PushSettingItem item;
  item.isOpen = open;
  item.shake = "0";
  item.ring = "1";
  item.mdr = "1";
  item.mdrStart = start;
  item.mdrEnd = "8:00";
  return item;
}

TEST_F(SmallStores, PushRuleReadsTheLastRowAndUpdatesEveryRow) {
  auto store = SystemSettingDataBase::make();
  // An empty table still gives an item, with empty texts, and not an unset optional.
  const auto empty = store->selectPushSettingDBItem();
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(empty->isOpen, "");
  // An update that matches no rows reports success, yet it does not insert one, as the next read
  // shows.
  EXPECT_TRUE(wait([&](auto done) { store->updatePushSettingDBWithItem(rule("1", "22:00"), "1", done); }));
  EXPECT_EQ(store->selectPushSettingDBItem()->isOpen, "");  // no row to update

  EXPECT_TRUE(wait([&](auto done) { store->insertPushSettingWithItem(rule("1", "21:00"), "7", done); }));
  EXPECT_TRUE(wait([&](auto done) { store->insertPushSettingWithItem(rule("0", "23:00"), "8", done); }));
  // Two rows with different ids now exist, and the read takes the later one without being given an
  // id.
  auto read = store->selectPushSettingDBItem();
  EXPECT_EQ(read->isOpen, "0");
  EXPECT_EQ(read->mdrStart, "23:00");

  // The id "7" does not limit the update: both rows get the new values and keep their own
  // kuvkuv_id. The quote in the time checks that it reaches the database as data and does not end
  // an SQL text.
  EXPECT_TRUE(wait([&](auto done) { store->updatePushSettingDBWithItem(rule("1", "20:'00"), "7", done); }));
  const auto db = sandbox.path() / "Library/UserInfo/DBCache/db_systemSetting";
  EXPECT_EQ(dstest::sqlite3Tool(db, "SELECT is_open, mdr_start, kuvkuv_id FROM systemSettingTable ORDER BY rowid"),
            "1|20:'00|7\n1|20:'00|8\n");
}

GiftItem gift(const char* name, int64_t count, bool inRoom) {
  GiftItem item;
  item.gift_Name = name;
  item.gift_Icon = std::string("http://i/") + name;
  item.gift_Num = count;
  item.gift_InLiveRoom = inRoom;
  return item;
}

TEST_F(SmallStores, QuickGiftReplacementLeavesOnlyTheNewGift) {
  auto store = NimbleGiftData::make();
  const auto none = store->getLocalData();
  ASSERT_TRUE(none.has_value());
  // With nothing stored the count reads "0", while the other fields checked stay unset.
  EXPECT_EQ(none->gift_Num, "0");
  EXPECT_FALSE(none->gift_Icon.has_value());
  EXPECT_FALSE(none->send_Num.has_value());

  // Two replacements issued back to back, completions ignored: the order is kept.
  store->deleteTableLineAfterCompleted({});
  store->addTableLineWithItem(NimbleGiftItem(gift("rose", 0, false), "9"), {});
  store->deleteTableLineAfterCompleted({});
  // Only the last write is waited for. As the order is kept, its completion means the three before
  // it are done too.
  EXPECT_TRUE(wait([&](auto done) { store->addTableLineWithItem(NimbleGiftItem(gift("car", 5, true), "99"), done); }));

  const auto db = sandbox.path() / "Library/UserInfo/DBCache/kNimbleGift_DB_Name";
  EXPECT_EQ(dstest::sqlite3Tool(db, "SELECT count(*) FROM kNimbleGift_DB_table_name"), "1\n");
  const auto back = store->getLocalData();
  EXPECT_EQ(back->gift_Name, "car");
  EXPECT_EQ(back->send_Num, "99");
  EXPECT_EQ(back->gift_Num, "5");
  EXPECT_TRUE(back->gift_InLiveRoom);
  EXPECT_FALSE(back->gift_Desc.has_value());
}

TEST_F(SmallStores, AQuickGiftReplaceIsOneTransaction) {
  auto store = NimbleGiftData::make();
  EXPECT_TRUE(wait([&](auto done) { store->replaceWithItem(NimbleGiftItem(gift("rose", 0, false), "9"), done); }));
  EXPECT_TRUE(wait([&](auto done) { store->replaceWithItem(NimbleGiftItem(gift("car", 0, false), "66"), done); }));
  const auto db = sandbox.path() / "Library/UserInfo/DBCache/kNimbleGift_DB_Name";
  EXPECT_EQ(dstest::sqlite3Tool(db,
                                "SELECT kNimbleGift_DB_gift_Name, kNimbleGift_DB_gift_Send_Number FROM "
                                "kNimbleGift_DB_table_name"),
            "car|66\n");
  // An insertion that fails takes its deletion back with it: the old gift stays.
  dstest::sqlite3Tool(db,
                      "CREATE TRIGGER refuse BEFORE INSERT ON kNimbleGift_DB_table_name "
                      "WHEN NEW.kNimbleGift_DB_gift_Name = 'bad' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  // The trigger refuses the insert after the old row's deletion has already run in the same
  // transaction, so the rollback must restore that row.
  EXPECT_FALSE(wait([&](auto done) { store->replaceWithItem(NimbleGiftItem(gift("bad", 0, false), "1"), done); }));
  const auto kept = store->getLocalData();
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->gift_Name, "car");
  EXPECT_EQ(kept->send_Num, "66");
}

}  // namespace
