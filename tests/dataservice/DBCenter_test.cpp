/*
 * Checks the SQLite-backed DBCenter through WordStore, a small subclass over one table, and
 * through plain DBCenter objects. A test opens a store in its own sandbox folder, sends statements
 * packed in a DBItem, and often reads the file back with the separate sqlite3 tool, so the store
 * does not vouch for itself. Asynchronous calls answer through callbacks, so the test has to run
 * the main loop until the answer is in. Tests that damage or delete the file drop the store first.
 */
#include "dataservice/DBCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "DataServiceTestSupport.h"
#include "dataservice/SqliteConnection.h"
#include "support/LogCapture.h"

namespace {

// A store over one table "t" (id integer, word text NOT NULL UNIQUE) whose rows become texts.
class WordStore : public DBCenter {
 public:
  // Leaves the result of openDB in the store's open flag, which isOpen() then reports. IF NOT
  // EXISTS lets a second open of the same file keep its rows.
  bool open() {
    DBItem item;
    item.dbName = "db_words";
    setIsOpen(DBCenter::openDB(item));
    createTableWithSQLStr("CREATE TABLE IF NOT EXISTS t (id integer, word text NOT NULL UNIQUE)");
    return isOpen();
  }
  // Serves as the parser argument of asynchronousSelectDBDataWithItem. A word without a value
  // shows up as the text "<null>" instead of being dropped, so the list has one entry for each
  // row.
  static std::vector<std::string> parsingSelectedResult(DBResultSet& rows) {
    std::vector<std::string> out;
    while (rows.next()) out.push_back(rows.stringForColumn("word").value_or("<null>"));
    return out;
  }
};

// Binds the word as a value. Inserting the same word twice breaks the UNIQUE rule, which gives the
// tests an easy failing statement.
DBStatement insertWord(const std::string& word) { return DBStatement("INSERT INTO t (word) VALUES (?)", {word}); }

class DBCenterTest : public ::testing::Test {
 protected:
  std::filesystem::path dbFile() const { return sandbox.path() / "Library/UserInfo/DBCache/db_words"; }
  dstest::Sandbox sandbox;
};

// Sends the update and runs the main loop until its callback has come. The optional tells "no
// answer yet" from "answered false"; a wait that times out records a test failure and returns
// false.
bool updateAndWait(DBCenter& store, const DBItem& item) {
  std::optional<bool> result;
  store.updateDBWithItem(item, [&](bool ok) { result = ok; });
  EXPECT_TRUE(dstest::runMainUntil([&] { return result.has_value(); }));
  return result.value_or(false);
}

// The files beside `file` whose names start with its name and ".corrupt-".
std::vector<std::filesystem::path> setAside(const std::filesystem::path& file) {
  std::vector<std::filesystem::path> out;
  // The iterator throws if the folder does not exist, so a store must have created it before this
  // is called.
  for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
    // With start position 0, rfind compares at the beginning of the name and nowhere else: a
    // "starts with" test.
    if (entry.path().filename().string().rfind(file.filename().string() + ".corrupt-", 0) == 0) {
      out.push_back(entry.path());
    }
  }
  return out;
}

// A store file truncated, garbled or replaced is found by SQLite's check when the store opens:
// it is moved aside (kept for a look), a fresh file takes its place, and the log says so.
TEST_F(DBCenterTest, ADamagedFileIsMovedAsideAndAFreshOneCreated) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  } cases[] = {
      {"truncated",
       [](const std::filesystem::path& f) {
         // The extra 100 bytes put the cut inside a page: a file of 40960 bytes becomes 20580,
         // which is five pages of 4096 and 100 bytes of a sixth.
         std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2 + 100);
       }},
      {"garbled",
       [](const std::filesystem::path& f) {
         // Opening for both reading and writing keeps the old content; writing alone would empty
         // the file.
         std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
         io.seekp(4096 + 8);  // inside the second page: a table's b-tree page
         // From offset 4104 the 2000 bytes reach 6103, so the damage stays within the second page,
         // and the file header in the first page is untouched.
         const std::string junk(2000, '\xA5');
         io.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
      {"replaced", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::trunc) << "not a database\n"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The inner scope drops this store before the file is damaged, so the damage is met by the
      // next open.
      auto store = std::make_shared<WordStore>();
      ASSERT_TRUE(store->open());
      DBItem batch;
      batch.sqlStringArray.emplace();
      // 400 rows fill more than one page, so cutting the file in half loses real content.
      for (int i = 0; i < 400; ++i) batch.sqlStringArray->push_back(insertWord("word" + std::to_string(i)));
      ASSERT_TRUE(updateAndWait(*store, batch));
    }
    c.damage(dbFile());
    testsupport::LogCapture log;
    auto store = std::make_shared<WordStore>();
    ASSERT_TRUE(store->open());
    const auto aside = setAside(dbFile());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(log.contains("database db_words is damaged")) << c.name;
    // The fresh file works and holds nothing of the old one.
    DBItem one;
    one.sqlString = insertWord("fresh");
    EXPECT_TRUE(updateAndWait(*store, one));
    // quick_check prints "ok" for a sound file. "fresh" as the sole row shows that none of word0
    // to word399 was carried over.
    EXPECT_EQ(dstest::sqlite3Tool(dbFile(), "PRAGMA quick_check; SELECT word FROM t"), "ok\nfresh\n");
    store.reset();
    // Without this cleanup the next case would find two files set aside and fail its check for
    // exactly one.
    for (const auto& path : aside) std::filesystem::remove(path);
    std::filesystem::remove(dbFile());
  }
}

// Without --verbose only errors are printed: a store dropped or one that cannot be opened says so
// there, once, however often it is used.
TEST_F(DBCenterTest, ADroppedOrUnopenableStoreSaysSoOnceWithoutVerbose) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
    bool opens;
    const char* said;
  } cases[] = {
      {"damaged", [](const std::filesystem::path& f) { std::ofstream(f, std::ios::trunc) << "not a database\n"; }, true,
       "database db_words is damaged"},
      {"a folder in its place",
       [](const std::filesystem::path& f) {
         std::filesystem::remove(f);
         // The inner folder makes the outer one non-empty, which is why the cleanup below needs
         // remove_all.
         std::filesystem::create_directories(f / "inside");
       },
       false, "database db_words cannot be opened (a folder is in its place)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(std::make_shared<WordStore>()->open());
    c.damage(dbFile());
    std::vector<std::string> printed;
    // The threshold is static state of the log, so it is saved here and put back after the case.
    const auto threshold = platform::Log::threshold();
    platform::Log::setThreshold(platform::Log::Level::Error);  // as the client runs without --verbose
    platform::Log::setSink([&](platform::Log::Level, std::string_view line) { printed.emplace_back(line); });
    auto store = std::make_shared<WordStore>();
    EXPECT_EQ(store->open(), c.opens);
    // Three attempts in a row, two through open() and one straight through openDB, must give the
    // same answer but a single line in the log.
    EXPECT_EQ(store->open(), c.opens);
    DBItem again;
    again.dbName = "db_words";
    EXPECT_EQ(store->openDB(again), c.opens);
    // The sink refers to the local `printed`, so it has to be taken out before that vector goes
    // away.
    platform::Log::setSink({});
    platform::Log::setThreshold(threshold);
    EXPECT_EQ(std::count_if(printed.begin(), printed.end(),
                            [&](const std::string& line) { return line.find(c.said) != std::string::npos; }),
              1);
    store.reset();
    std::filesystem::remove_all(dbFile());
    for (const auto& path : setAside(dbFile())) std::filesystem::remove(path);
  }
}

TEST_F(DBCenterTest, ASoundFileAndAnEmptyOneStay) {
  {
    auto store = std::make_shared<WordStore>();
    ASSERT_TRUE(store->open());
  }
  auto store = std::make_shared<WordStore>();
  ASSERT_TRUE(store->open());
  EXPECT_TRUE(setAside(dbFile()).empty());
  // The store is dropped before its file is emptied from outside.
  store.reset();
  std::ofstream(dbFile(), std::ios::trunc).close();  // an empty file is an empty database
  store = std::make_shared<WordStore>();
  ASSERT_TRUE(store->open());
  EXPECT_TRUE(setAside(dbFile()).empty());
}

TEST_F(DBCenterTest, BatchRunsEveryStatementAndReportsAFailure) {
  auto store = std::make_shared<WordStore>();
  ASSERT_TRUE(store->open());
  DBItem batch;
  // The second "a" breaks the UNIQUE rule. The batch then reports false, yet "c" is still inserted
  // and the first "a" stays: a failure neither stops the list nor rolls it back.
  batch.sqlStringArray = std::vector<DBStatement>{insertWord("a"), insertWord("a"), insertWord("c")};
  batch.sqlString = insertWord("single");  // the list takes precedence
  EXPECT_FALSE(updateAndWait(*store, batch));
  EXPECT_EQ(dstest::sqlite3Tool(dbFile(), "SELECT word FROM t ORDER BY word"), "a\nc\n");
}

TEST_F(DBCenterTest, AWriteWaitsForAnotherConnectionsReadInsteadOfFailing) {
  auto store = std::make_shared<WordStore>();
  ASSERT_TRUE(store->open());
  SqliteConnection reader;  // a second connection, as a tool or a second store would hold
  ASSERT_TRUE(reader.open(dbFile().string()));
  // A plain BEGIN takes no lock in SQLite; the query after it does. Without the transaction that
  // lock would end with the query, and the write would have nothing to wait for.
  ASSERT_TRUE(reader.execute(DBStatement("BEGIN")));
  ASSERT_TRUE(reader.query(DBStatement("SELECT count(*) FROM t")).has_value());  // holds the shared lock
  DBItem item;
  item.sqlString = insertWord("waited");
  // updateAndWait would not do here: this thread has to commit the reader's transaction while the
  // write is still pending.
  std::optional<bool> result;
  store->updateDBWithItem(item, [&](bool ok) { result = ok; });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // long enough for the write to meet the lock
  ASSERT_TRUE(reader.execute(DBStatement("COMMIT")));
  ASSERT_TRUE(dstest::runMainUntil([&] { return result.has_value(); }));
  EXPECT_TRUE(*result);
  EXPECT_EQ(dstest::sqlite3Tool(dbFile(), "SELECT word FROM t"), "waited\n");
}

TEST_F(DBCenterTest, EmptyListAndEmptyStatement) {
  auto store = std::make_shared<WordStore>();
  ASSERT_TRUE(store->open());
  DBItem emptyList;
  emptyList.sqlStringArray = std::vector<DBStatement>{};
  // A list of no statements has nothing that can fail and counts as success, while an item with
  // neither list nor statement is a failure.
  EXPECT_TRUE(updateAndWait(*store, emptyList));
  EXPECT_FALSE(updateAndWait(*store, DBItem{}));
  EXPECT_FALSE(store->updateSynchronousDBDataWithItem(DBItem{}));
  EXPECT_FALSE(store->selectSynchronousDBDataWithItem(DBItem{}).has_value());
}

TEST_F(DBCenterTest, ValuesAreBoundNotSpliced) {
  auto store = std::make_shared<WordStore>();
  ASSERT_TRUE(store->open());
  // Pasted into the statement text, this would close the literal after x and drop the table.
  // Bound, it is stored character by character.
  const std::string hostile = "x'); DROP TABLE t; --";
  DBItem item;
  item.sqlString = insertWord(hostile);
  ASSERT_TRUE(store->updateSynchronousDBDataWithItem(item));
  EXPECT_EQ(dstest::sqlite3Tool(dbFile(), "SELECT word FROM t"), hostile + "\n");
  // A statement text holding two statements is refused rather than half run.
  item.sqlString = DBStatement("INSERT INTO t (word) VALUES ('p'); DELETE FROM t");
  EXPECT_FALSE(store->updateSynchronousDBDataWithItem(item));
  // The count tells the outcomes apart: 2 if just the insert had run, 0 if both statements had, 1
  // if neither did.
  EXPECT_EQ(dstest::sqlite3Tool(dbFile(), "SELECT count(*) FROM t"), "1\n");
}

TEST_F(DBCenterTest, OverlappingUpdatesEachGetTheirOwnResult) {
  auto store = std::make_shared<WordStore>();
  ASSERT_TRUE(store->open());
  // okCalls counts the answers to the second update of each round, not the successes: of its 20
  // answers one is true.
  int okCalls = 0, failCalls = 0;
  DBItem good;
  good.sqlString = insertWord("u");
  DBItem bad;
  bad.sqlString = DBStatement("INSERT INTO missing VALUES (1)");
  for (int i = 0; i < 20; ++i) {
    store->updateDBWithItem(bad, [&](bool ok) {
      EXPECT_FALSE(ok);
      ++failCalls;
    });
    // `i` is captured by value because the callbacks run after the loop has moved on. "u" is
    // inserted in round 0 alone, as a repeat would break the UNIQUE rule.
    store->updateDBWithItem(i == 0 ? good : bad, [&, i](bool ok) {
      EXPECT_EQ(ok, i == 0);
      ++okCalls;
    });
  }
  EXPECT_TRUE(dstest::runMainUntil([&] { return okCalls == 20 && failCalls == 20; }));
}

TEST_F(DBCenterTest, AsynchronousSelectDeliversListEmptyListOrNothing) {
  auto store = std::make_shared<WordStore>();
  ASSERT_TRUE(store->open());
  DBItem insert;
  insert.sqlString = insertWord("w1");
  ASSERT_TRUE(store->updateSynchronousDBDataWithItem(insert));

  auto select = [&](const std::string& sql) {
    // A separate flag is needed because an empty optional is itself a valid answer; waiting for
    // `got` to hold a value would time out on it.
    bool called = false;
    std::optional<std::vector<std::string>> got;
    DBItem item;
    item.sqlString = DBStatement(sql);
    store->asynchronousSelectDBDataWithItem<std::string>(item, &WordStore::parsingSelectedResult,
                                                         [&](std::optional<std::vector<std::string>> list) {
                                                           EXPECT_TRUE(Dispatch::isMainThread());
                                                           called = true;
                                                           got = std::move(list);
                                                         });
    EXPECT_TRUE(dstest::runMainUntil([&] { return called; }));
    return got;
  };
  auto all = select("SELECT word FROM t");
  ASSERT_TRUE(all.has_value());
  ASSERT_EQ(all->size(), 1u);
  EXPECT_EQ((*all)[0], "w1");
  auto none = select("SELECT word FROM t WHERE word = 'zz'");
  // The query ran but matched no row, which must stay distinct from a select that gave no result
  // at all.
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());
  EXPECT_FALSE(select("").has_value());
}

TEST_F(DBCenterTest, AParserThatReadsNoRowGivesAnEmptyListNotNothing) {
  auto store = std::make_shared<DBCenter>();
  DBItem open;
  open.dbName = "db_plain";
  ASSERT_TRUE(store->openDB(open));
  bool called = false;
  DBItem item;
  // The query yields one row that the parser ignores, so the delivered list follows from what the
  // parser returns, not from the row count.
  item.sqlString = DBStatement("SELECT 1");
  store->asynchronousSelectDBDataWithItem<int>(
      item, [](DBResultSet&) { return std::vector<int>(); },
      [&](auto list) {
        // Set before the assertion, which leaves the lambda when it fails; otherwise the wait
        // below would also run to its limit.
        called = true;
        ASSERT_TRUE(list.has_value());
        EXPECT_TRUE(list->empty());
      });
  EXPECT_TRUE(dstest::runMainUntil([&] { return called; }));
}

TEST_F(DBCenterTest, StaysBoundToTheFirstFileAndCountsByAggregateName) {
  auto store = std::make_shared<WordStore>();
  ASSERT_TRUE(store->open());
  DBItem other;
  other.dbName = "db_other";
  // Opening another name on an open store reports success but keeps the first file, as the name
  // check shows.
  EXPECT_TRUE(store->openDB(other));
  EXPECT_EQ(store->currentDBName(), "db_words");
  DBItem count;
  count.sqlString = DBStatement("SELECT count(*) FROM t");
  auto rows = store->selectSynchronousDBDataWithItem(count);
  ASSERT_TRUE(rows && rows->next());
  // Without an AS clause SQLite names the column after the expression text.
  EXPECT_EQ(rows->intForColumn("count(*)"), 0);
  store->closeDB();
  EXPECT_FALSE(store->isOpen());
  DBItem insert;
  insert.sqlString = insertWord("after-close");
  EXPECT_FALSE(store->updateSynchronousDBDataWithItem(insert));
}

TEST_F(DBCenterTest, SeedNeverOverwritesAndMissingFolderIsCreated) {
  DBCenter store;
  const auto seed = sandbox.path() / "seed.bin";
  std::ofstream(seed) << "seed bytes that are longer";
  ASSERT_FALSE(std::filesystem::exists(sandbox.path() / "Library/UserInfo/DBCache"));
  store.copyDataBaseFromPath(seed.string(), "db_seeded");
  const auto local = sandbox.path() / "Library/UserInfo/DBCache/db_seeded";
  EXPECT_EQ(std::filesystem::file_size(local), std::filesystem::file_size(seed));
  // The local copy shrinks to 1 byte while the seed has 26, so the size shows whether the second
  // call copied again.
  std::ofstream(local, std::ios::trunc) << "x";
  store.copyDataBaseFromPath(seed.string(), "db_seeded");
  EXPECT_EQ(std::filesystem::file_size(local), 1u);
  store.copyDataBaseFromPath((sandbox.path() / "missing").string(), "db_empty");
  // A missing seed still leaves a file of 0 bytes, which SQLite takes for an empty database.
  EXPECT_EQ(std::filesystem::file_size(sandbox.path() / "Library/UserInfo/DBCache/db_empty"), 0u);
}

}  // namespace
