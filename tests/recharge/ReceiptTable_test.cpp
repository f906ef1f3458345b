/*
 * Checks the receipt database by itself, without a manager or a store payment: the upgrade of an
 * older table and the keeping of pending orders. Writes go through the asynchronous store, so each
 * is awaited on the main loop before the next step. Several results are then read with the sqlite3
 * tool, which sees what is in the file and not what the store holds in memory.
 */
#include <gtest/gtest.h>

#include "RechargeFixture.h"
#include "recharge/DBCenter_IAP.h"

namespace rechargetest {
namespace {

class ReceiptTableTest : public RechargeTest {};

// A table of the earlier layout (no pType, no tID) gains both; its rows read type "1".
TEST_F(ReceiptTableTest, AnEarlierLayoutGainsTypeAndTransactionColumns) {
  // The old table must be on disk before the store is made, since opening the store is what
  // upgrades it.
  const auto file = tableFile();
  std::filesystem::create_directories(file.parent_path());
  testsupport::runProcess({"sqlite3", file.string(),
                           "CREATE TABLE iapTable(pId text,timestamp timestamp,uId text,certificate text NOT NULL,"
                           "qvCertificate text NOT NULL);"
                           "INSERT INTO iapTable VALUES('com.kuvkuv.coins.6','1.0','7','old-receipt','IAP-OLD');"});
  auto store = DBCenter_IAP::make();
  IAPItem fresh{"new-receipt", "IAP-NEW", "2.000000", "8", "com.kuvkuv.coins.30", "2", "T-9"};
  bool inserted = false;
  store->insertIAPUncompletedItem(fresh, [&](bool ok) {
    EXPECT_TRUE(ok);
    inserted = true;
  });
  ASSERT_TRUE(runMainUntil([&] { return inserted; }));
  std::optional<std::vector<IAPItem>> rows;
  store->localIAPUncompletedList([&](std::optional<std::vector<IAPItem>> list) { rows = std::move(list); });
  ASSERT_TRUE(runMainUntil([&] { return rows.has_value(); }));
  ASSERT_EQ(rows->size(), 2u);
  // The column's declared type keeps the time as a number ("2.000000" reads "2.0").
  EXPECT_EQ(std::stod((*rows)[1].iap_timestamp), 2.0);
  // The times are cleared so that the remaining fields can be compared as whole items.
  for (auto& row : *rows) row.iap_timestamp.clear();
  fresh.iap_timestamp.clear();
  // The old row has no transaction id to take over, so it reads as an empty text.
  EXPECT_EQ((*rows)[0], (IAPItem{"old-receipt", "IAP-OLD", "", "7", "com.kuvkuv.coins.6", "1", ""}));
  EXPECT_EQ((*rows)[1], fresh);
  // Opening again (the upgrade's statements fail on the new layout) changes nothing.
  auto again = DBCenter_IAP::make();
  EXPECT_EQ(sql("SELECT count(*) FROM iapTable;"), "2\n");
  EXPECT_NE(sql("PRAGMA table_info(iapTable);").find("tID"), std::string::npos);
}

TEST_F(ReceiptTableTest, PendingOrdersAreKeptPerProductAndRemovedByOrder) {
  auto store = DBCenter_IAP::make();
  int done = 0;
  // Adding ok counts successful saves only, so a failed save lets the wait run out and the test
  // fail.
  store->savePendingOrder({"p1", "O-1", "1", "7"}, [&](bool ok) { done += ok; });
  ASSERT_TRUE(runMainUntil([&] { return done == 1; }));
  // The second order for p1 replaces the first, so the lookup below finds O-2.
  store->savePendingOrder({"p1", "O-2", "1", "7"}, [&](bool ok) { done += ok; });
  ASSERT_TRUE(runMainUntil([&] { return done == 2; }));
  std::optional<IAPPendingOrder> found;
  bool answered = false;
  store->pendingOrderForProduct("p1", [&](std::optional<IAPPendingOrder> o) {
    found = std::move(o);
    answered = true;
  });
  ASSERT_TRUE(runMainUntil([&] { return answered; }));
  ASSERT_TRUE(found);
  EXPECT_EQ(found->orderNo, "O-2");
  // Removal needs both product and order to match, so a late removal of O-1 cannot take away O-2.
  // The callback counts each answer whatever its result, since only its arrival matters here.
  store->removePendingOrder({"p1", "O-1", "", ""}, [&](bool) { ++done; });  // an older order: nothing
  ASSERT_TRUE(runMainUntil([&] { return done == 3; }));
  EXPECT_EQ(sql("SELECT qvCertificate FROM iapPendingTable;"), "O-2\n");
  store->removePendingOrder({"p1", "O-2", "", ""}, [&](bool) { ++done; });
  ASSERT_TRUE(runMainUntil([&] { return done == 4; }));
  EXPECT_EQ(sql("SELECT count(*) FROM iapPendingTable;"), "0\n");
}

}  // namespace
}  // namespace rechargetest
