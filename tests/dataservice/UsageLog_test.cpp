// The usage log: records, the store and the upload in batches.
#include <algorithm>
#include <set>
#include <sstream>

#include "CatalogueFixture.h"
#include "dataservice/ConfigurationItem.h"
#include "dataservice/DMLogManager.h"
#include "dataservice/HttpTimeOutScale.h"
#include "dataservice/LogCenter.h"
#include "dataservice/LogDataBase.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/UserItem.h"

namespace {

// std::getline swallows each line break and yields nothing after a final one, so "a\nb" and
// "a\nb\n" both count as two records and empty content counts as none. The batch sizes checked
// below rest on that.
std::vector<std::string> linesOf(const std::string& content) {
  std::vector<std::string> lines;
  std::istringstream in(content);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Splits at the three-character separator and keeps empty fields, so n separators give n + 1
// fields: "a<|><|>b" becomes "a", "" and "b". A line without a separator comes back whole as one
// field. Keeping the empty ones holds the fixed positions (6, 10, 11 and so on) that the tests
// index.
std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at = line.find("<|>"); at != std::string::npos; at = line.find("<|>", start)) {
    fields.push_back(line.substr(start, at - start));
    start = at + 3;
  }
  fields.push_back(line.substr(start));
  return fields;
}

// Each test gets its own store, opened after the base fixture's SetUp because the database file
// lies under the fixture's sandbox. The tests drive the store and the upload manager
// asynchronously, so they wait through runMainUntil before they check a result.
class UsageLog : public dstest::CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    store = LogDataBase::make();
  }
  // Numbers the rows "0" to n - 1 in actionValue1, which lets a test tell rows apart even when
  // they share a timestamp. Waits until all n callbacks have run. The flag passed to a callback is
  // ignored, so this shows completion, not success. An ASSERT in here ends only this helper; the
  // calling test goes on with a recorded failure.
  void insert(int n, const std::string& timestamp = {}) {
    int done = 0;
    for (int i = 0; i < n; ++i) {
      UserActionLogItem item = UserActionLogItem::getNewUserActionLogItem();
      item.actionCode = "30000001";
      item.actionValue1 = std::to_string(i);
      if (!timestamp.empty()) item.timestamp = timestamp;
      store->insertLogDBWith(item, [&](bool) { ++done; });
    }
    ASSERT_TRUE(dstest::runMainUntil([&] { return done == n; }));
  }
  // Takes a new filtered copy of the service's request list on each call, so it can be polled
  // while uploads are still arriving. Requests for other paths are skipped and don't disturb the
  // counts.
  std::vector<peers::HttpServicePeer::Seen> uploads() const {
    std::vector<peers::HttpServicePeer::Seen> out;
    for (auto& seen : service.requests()) {
      if (seen.path == "/log/phonelog.do") out.push_back(seen);
    }
    return out;
  }
  std::shared_ptr<LogDataBase> store;
};

TEST_F(UsageLog, HundredAndTwentyRowsGoUpAsFiftyFiftyAndTwenty) {
  insert(120);
  replyWith("/log/phonelog.do", "{}");
  DMLogManager manager(store);
  manager.startDMLogTracker();
  // An empty table alone is not enough to stop on: canSend() must also be true again, so that the
  // last upload cycle is over before the requests are counted.
  ASSERT_TRUE(dstest::runMainUntil([&] { return store->selectLogDBTableCount() == 0 && manager.canSend(); },
                                   std::chrono::milliseconds(15000)))
      << uploads().size() << " uploads, rows " << store->selectLogDBTableCount();
  const auto sent = uploads();
  ASSERT_EQ(sent.size(), 3u);
  std::vector<size_t> sizes;
  for (const auto& upload : sent) {
    EXPECT_EQ(upload.method, "POST");
    sizes.push_back(linesOf(upload.params.at("content")).size());
  }
  // 120 rows with at most 50 in a batch make two full batches and a rest of 120 - 2 * 50 = 20. The
  // order matters too, as the short batch has to come last.
  EXPECT_EQ(sizes, (std::vector<size_t>{50, 50, 20}));
  // Every row went up exactly once.
  std::set<std::string> values;
  for (const auto& upload : sent) {
    // Field 11 carries actionValue1, which insert() made different for each row. The three uploads
    // hold 120 lines, so 120 distinct values leave no room for a row sent twice or left out.
    for (const auto& line : linesOf(upload.params.at("content"))) values.insert(fieldsOf(line).at(11));
  }
  EXPECT_EQ(values.size(), 120u);
}

// The service answers, but its body carries state 1, which the manager must treat as a refusal.
// Rows may be deleted only after an accepted upload.
TEST_F(UsageLog, ARefusedUploadKeepsTheRowsForTheNextCycle) {
  insert(3);
  peers::HttpServicePeer::Reply refused;
  refused.body = R"({"state":1})";
  service.setReply("/log/phonelog.do", refused);
  DMLogManager manager(store);
  manager.startDMLogTracker();
  // A second upload proves that the refusal was handled and that a later cycle picked the rows up
  // again. Checking the count after the first request could pass simply because the reply had not
  // been processed yet.
  ASSERT_TRUE(dstest::runMainUntil([&] { return uploads().size() >= 2; }, std::chrono::milliseconds(10000)));
  manager.stopDMLogTracker();
  EXPECT_EQ(store->selectLogDBTableCount(), 3);
}

// All three rows carry the same timestamp, so a delete that matched on the timestamp alone would
// remove three rows instead of the two that were handed over.
TEST_F(UsageLog, DeletingSentRowsKeepsUnsentRowsOfTheSameMillisecond) {
  insert(3, "1700000000000");
  const auto batch = store->selectLogDBWithLimit(2);
  ASSERT_EQ(batch.size(), 2u);
  bool done = false;
  store->deleteLogDBWithLogArray(batch, [&](bool) { done = true; });
  ASSERT_TRUE(dstest::runMainUntil([&] { return done; }));
  const auto left = store->selectLogDBWithLimit(50);
  ASSERT_EQ(left.size(), 1u);
  // Which two rows the limit picks is left open, so the survivor is compared with both members of
  // the batch instead of with a fixed number.
  EXPECT_NE(left[0].actionValue1, batch[0].actionValue1);
  EXPECT_NE(left[0].actionValue1, batch[1].actionValue1);
}

// A record is one line with fixed positions, so a value must not bring in a separator or a line
// break of its own. The awkward values here would otherwise give an extra field or a second
// record.
TEST_F(UsageLog, RecordLineHasSeventeenFieldsWhateverTheValuesHold) {
  UserManager::shareUserManager().userItem()->userID = "77";
  LogCenter center(store);
  center.loggingRoomLiveWithActionCode(-1, std::string("a<|>b"), std::string("line\r\nbreak"), std::nullopt,
                                       std::string("4"), std::string("5"), std::string("gift name"));
  ASSERT_TRUE(dstest::runMainUntil([&] { return store->selectLogDBTableCount() == 1; }));
  const auto item = store->selectLogDBWithLimit(1).at(0);
  EXPECT_EQ(item.actionValue6, "gift name");
  const auto fields = fieldsOf(item.getItemString());
  // This has to be an ASSERT: the checks below index up to field 15 and would read past the end of
  // a shorter vector.
  ASSERT_EQ(fields.size(), 17u);
  EXPECT_EQ(fields[6], "77");
  // The code -1 is written as an unsigned 32-bit number: 2^32 - 1 = 4294967295.
  EXPECT_EQ(fields[10], "4294967295");
  EXPECT_EQ(fields[11], "a b");
  // Carriage return and line feed are replaced one by one, which gives two spaces, while the whole
  // separator "<|>" in the value before became a single one.
  EXPECT_EQ(fields[12], "line  break");
  // An absent value still takes up its position as an empty field. If it were dropped, the values
  // after it would move one place to the left.
  EXPECT_EQ(fields[13], "");
  EXPECT_EQ(fields[15], "5");
  EXPECT_EQ(fields[0], NetConfiguration::sharedNetConfig().commonRequestHeaders().valueOr("did"));
  // The sixth value is stored with the row but is not part of the uploaded line, which ends the
  // action values with the fifth at position 15.
  EXPECT_EQ(item.getItemString().find("gift name"), std::string::npos);
}

TEST_F(UsageLog, StopAndStartCyclesLeaveAtMostTwoThreadObjects) {
  DMLogManager manager(store);
  manager.startDMLogTracker();
  for (int cycle = 0; cycle < 20; ++cycle) {
    manager.stopDMLogTracker();
    manager.startDMLogTracker();
    // Checked in every cycle, so that thread objects piling up with each restart would show at
    // once and not be hidden by a later clean-up.
    EXPECT_LE(manager.threadObjectCount(), 2u) << "cycle " << cycle;
  }
  // Each start and each stop raises the tag by one: 1 for the first start plus 20 * 2 for the
  // cycles gives 41.
  EXPECT_EQ(manager.threadTag(), 41u);
}

TEST_F(UsageLog, AnUploadToAClosedPortKeepsTheRowsAndIsRetriedNextCycle) {
  insert(2);
  replyWith("/log/phonelog.do", "{}");
  ConfigurationItem config;
  config.base_url = "http://127.0.0.1:" + std::to_string(peers::HttpServicePeer::closedPort());
  NetConfiguration::sharedNetConfig().setConfigItem(config);
  DMLogManager manager(store);
  manager.startDMLogTracker();
  // The first attempt fails; sending is enabled again with the rows kept.
  ASSERT_TRUE(dstest::runMainUntil([&] { return !manager.canSend(); }));
  // The wait for false has to come first. canSend() can still be true before the first attempt
  // begins, so waiting for true alone could succeed with nothing tried.
  ASSERT_TRUE(dstest::runMainUntil([&] { return manager.canSend(); }));
  EXPECT_EQ(store->selectLogDBTableCount(), 2);
  // The service comes back under the configured address: the next cycle sends the same rows.
  config.base_url = service.baseUrl();
  NetConfiguration::sharedNetConfig().setConfigItem(config);
  ASSERT_TRUE(dstest::runMainUntil([&] { return store->selectLogDBTableCount() == 0 && manager.canSend(); }));
  // The failed attempts went to a port where the service does not listen, so it has seen one
  // upload only, with both rows in it.
  ASSERT_EQ(uploads().size(), 1u);
  EXPECT_EQ(linesOf(uploads()[0].params.at("content")).size(), 2u);
}

// One cycle makes four attempts of 2000 ms each, about 8 s in all, which fits well into the 60 s
// wait. The service answers after 6000 ms, so no attempt can get its reply in time.
TEST_F(UsageLog, AHangingServiceGetsExactlyFourAttemptsPerCycle) {
  const ScopedHttpTimeOutScale realTimeOuts(1);  // every attempt must time out before the hang ends
  insert(1);
  peers::HttpServicePeer::Reply hanging;
  hanging.delay = std::chrono::milliseconds(6000);
  service.setReply("/log/phonelog.do", hanging);
  DMLogManager::Settings settings;
  // Long enough for each attempt to reach the service on a busy machine, well short of the hang.
  settings.uploadTimeOut = std::chrono::milliseconds(2000);
  // With a short wait a further cycle would start while rows are left, and its attempts would push
  // the count above four.
  settings.rowsLeftWait = std::chrono::hours(1);  // one cycle only
  DMLogManager manager(store, settings);
  manager.startDMLogTracker();
  ASSERT_TRUE(dstest::runMainUntil([&] { return !manager.canSend(); }));
  ASSERT_TRUE(dstest::runMainUntil([&] { return manager.canSend(); }, std::chrono::milliseconds(60000)));
  EXPECT_EQ(uploads().size(), 4u);
  EXPECT_EQ(store->selectLogDBTableCount(), 1);
}

TEST_F(UsageLog, AnOlderTableGainsTheLateColumnsAndItsRowsReadThemAsEmpty) {
  // Releases the store from SetUp before its file is replaced. The new file is written by the
  // sqlite3 tool with the older table of 14 columns and one row.
  store.reset();
  const auto file = sandbox.path() / "Library/UserInfo/DBCache/db_log";
  std::filesystem::remove(file);
  dstest::sqlite3Tool(file,
                      "CREATE TABLE logTable(actioncode text NOT NULL,did text,netType text,mobile text,"
                      "systemVersion text,appVersion text,timestamp text,channelid text,language text,oemid text,"
                      "userid text,actionvalue1 text,actionvalue2 text,actionvalue3 text);"
                      "INSERT INTO logTable(actioncode,timestamp,userid,actionvalue1,actionvalue3) "
                      "VALUES('10000001','1700000000000','9','tab','anchor');");
  auto upgraded = LogDataBase::make();
  // The four columns are added by separate background updates, in no promised order.
  const auto columns = [&] {
    // group_concat returns the names on one line in no guaranteed order, so they go into a set.
    // Cutting at the first line break keeps it out of the last name; without one, find gives npos
    // and the whole text is used.
    const std::string list = dstest::sqlite3Tool(file, "SELECT group_concat(name) FROM pragma_table_info('logTable')");
    std::set<std::string> names;
    std::istringstream in(list.substr(0, list.find('\n')));
    for (std::string name; std::getline(in, name, ',');) names.insert(name);
    return names;
  };
  const std::set<std::string> late{"actionvalue4", "actionvalue5", "graycale", "actionvalue6"};
  std::set<std::string> names;  // a read that meets the store's lock sees none and is repeated
  ASSERT_TRUE(dstest::runMainUntil(
      [&] {
        names = columns();
        // std::includes needs both ranges sorted, which std::set provides.
        return std::includes(names.begin(), names.end(), late.begin(), late.end());
      },
      std::chrono::milliseconds(30000)));  // an upper bound only: four background updates on a loaded machine
  // 14 old columns plus the 4 late ones. An exact count also catches a column added under a wrong
  // name.
  EXPECT_EQ(names.size(), 18u);
  const auto rows = upgraded->selectLogDBWithLimit(50);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].actionCode, "10000001");
  EXPECT_EQ(rows[0].userID, "9");
  EXPECT_EQ(rows[0].actionValue1, "tab");
  EXPECT_EQ(rows[0].actionValue3, "anchor");
  // The row was written before these columns existed, so they hold NULL in the database, and the
  // store must turn that into an empty string.
  EXPECT_EQ(rows[0].actionValue4, "");
  EXPECT_EQ(rows[0].actionValue5, "");
  EXPECT_EQ(rows[0].actionValue6, "");
  EXPECT_EQ(rows[0].grayscale, "");
}

// Works without the fixture, so it sets the sandbox itself before the store is made. The start is
// delayed: it is still pending after 5 s and has run by 10 s. The 30 s after the stop are
// therefore long enough for a start that was not cancelled to show up in the tag.
TEST(UsageLogStart, StoppingCancelsAStartThatStillWaits) {
  testsupport::TempDir dir;
  platform::AppFolders::setSandboxRoot(dir.path());
  platform::TestMainLoop loop;
  LogCenter center(LogDataBase::make());
  center.startTrackLog();
  loop.advance(platform::seconds(5.0));
  center.stopTrack();  // going to the background
  loop.advance(platform::seconds(30.0));
  EXPECT_EQ(center.dmManager().threadTag(), 1u);  // the stop only; no start ran
  center.startTrackLog();                         // back in the foreground
  loop.advance(platform::seconds(10.0));
  EXPECT_EQ(center.dmManager().threadTag(), 2u);
  center.stopTrack();
}

}  // namespace
