/*
 * Checks how the configuration store seeds its table, takes over or replaces files it finds, and
 * saves and reads an item, and how an item is built from the service's init answer. Each store
 * test works in a sandbox of its own, makes a store there and saves through a helper that waits
 * for the store's callback. What was written is read with the sqlite3 tool, past the store, so the
 * stored form is checked apart from what the store turns it into when reading.
 */
#include "dataservice/ConfigurationDataBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "DataServiceTestSupport.h"

namespace {

class ConfigurationDataBaseTest : public ::testing::Test {
 protected:
  std::filesystem::path dbFile() const { return sandbox.path() / "Library/UserInfo/DBCache/db_initconf"; }
  // The name goes into the query as it is, so a whole SQL expression can be passed as well as a
  // column. The tool ends its output with a line break, which is why the expected texts do too.
  std::string column(const std::string& name) const {
    return dstest::sqlite3Tool(dbFile(), "SELECT " + name + " FROM InitConfigTable WHERE kuvkuv = 'kuvkuv'");
  }
  // The result arrives through a callback, so the main loop runs until it is there. The optional
  // tells "not called yet" from "called with false"; if the callback doesn't come, the check fails
  // and the result is false.
  bool save(ConfigurationDataBase& store, const ConfigurationItem& item) {
    std::optional<bool> result;
    store.updateConfigurationDBWithItem(item, [&](bool ok) { result = ok; });
    EXPECT_TRUE(dstest::runMainUntil([&] { return result.has_value(); }));
    return result.value_or(false);
  }
  dstest::Sandbox sandbox;
};

TEST_F(ConfigurationDataBaseTest, FirstStartSeedsAndMigratesThenKeepsSavedValues) {
  // An older client's file is retired when the store opens.
  std::filesystem::create_directories(dbFile().parent_path());
  std::ofstream(dbFile().parent_path() / "db_initconfig") << "old";
  {
    // The inner block closes this store before the tool changes the table and a second store opens
    // the same file.
    auto store = ConfigurationDataBase::make();
    ASSERT_TRUE(store->isOpen());
    EXPECT_FALSE(std::filesystem::exists(dbFile().parent_path() / "db_initconfig"));
    // The seeded row joined into one text, so a single comparison covers six columns.
    EXPECT_EQ(column("plat_sina_login_app || '|' || plat_qq_login_app || '|' || plat_ren_login_app || '|' || "
                     "requestSongGiftId || '|' || defaultEnterRechargeViewType || '|' || isRecommendApp"),
              "1|1|0|6542|1|0\n");
    auto item = store->selectConfigurationDBItem();
    ASSERT_TRUE(item);
    EXPECT_FALSE(item->base_url.has_value());
    EXPECT_EQ(item->grayscale, "0");  // NULL reservetion1
    EXPECT_EQ(item->requestSongGiftId, "6542");
    EXPECT_EQ(item->defaultEnterRechargeViewType, 1);
    EXPECT_TRUE(item->platform_qq_login_app);
  }
  // The value is changed behind the store's back. Opening again must keep 7001; a second seeding
  // would bring 6542 back.
  dstest::sqlite3Tool(dbFile(), "UPDATE InitConfigTable SET requestSongGiftId = '7001'");
  auto again = ConfigurationDataBase::make();
  EXPECT_EQ(column("requestSongGiftId"), "7001\n");
  EXPECT_EQ(again->selectConfigurationDBItem()->requestSongGiftId, "7001");
}

// A configuration file left empty (a full disk at the first start) or garbled is moved aside and
// seeded again: the configuration table comes back instead of being lost for good.
TEST_F(ConfigurationDataBaseTest, AnEmptyOrGarbledFileIsSeededAgain) {
  // The two contents are 0 and 20 bytes long, and that length names the round in a failure
  // message.
  for (const std::string& content : {std::string(), std::string("garbage, no database")}) {
    SCOPED_TRACE(content.size());
    std::filesystem::create_directories(dbFile().parent_path());
    std::ofstream(dbFile(), std::ios::trunc | std::ios::binary) << content;
    auto store = ConfigurationDataBase::make();
    ASSERT_TRUE(store->isOpen());
    EXPECT_EQ(column("requestSongGiftId"), "6542\n");
    size_t aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dbFile().parent_path())) {
      // rfind from position 0 asks whether the name starts with the prefix; the rest of the name
      // is left open. The file is removed once counted, so the next round counts its own.
      if (entry.path().filename().string().rfind("db_initconf.corrupt-", 0) == 0) {
        ++aside;
        std::filesystem::remove(entry.path());
      }
    }
    EXPECT_EQ(aside, 1u);
    ConfigurationItem item;
    item.base_url = "http://127.0.0.1:1/api";
    // Saving has to work on the new table too, not just reading the seeded values.
    EXPECT_TRUE(save(*store, item));
    // The store is closed before its file is removed, so the next round writes its content where
    // no file is open.
    store.reset();
    std::filesystem::remove(dbFile());
  }
}

TEST_F(ConfigurationDataBaseTest, SavedItemIsStoredInItsStoredFormsAndReadsBack) {
  auto store = ConfigurationDataBase::make();
  ConfigurationItem item;
  item.base_url = "http://127.0.0.1:1/api";
  // An empty string is a value of its own: it is stored as '' and reads back as "", whereas a NULL
  // in this column reads as "0".
  item.grayscale = "";
  item.showMobleReg = true;
  item.defaultEnterRechargeViewType = 2;
  // Quotes, a semicolon and a comment mark have to be stored as plain text; the column is compared
  // with the exact same string below.
  item.about_qq = "o'neil\"; DROP TABLE InitConfigTable; --";
  item.platform_tid_qq = "1001";
  ASSERT_TRUE(save(*store, item));
  // quote() shows a NULL as the word NULL and an empty string as ''. Joined without it, one NULL
  // would turn the whole expression into NULL.
  EXPECT_EQ(column("showmobilereg || '|' || defaultEnterRechargeViewType || '|' || quote(reservetion1) || '|' || "
                   "quote(about_email)"),
            "1|2|''|NULL\n");
  EXPECT_EQ(column("about_qq"), *item.about_qq + "\n");
  auto back = store->selectConfigurationDBItem();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->base_url, item.base_url);
  EXPECT_EQ(back->grayscale, "");
  EXPECT_TRUE(back->showMobleReg);
  EXPECT_EQ(back->defaultEnterRechargeViewType, 2);
  EXPECT_EQ(back->platform_tid_qq, "1001");
  EXPECT_FALSE(back->about_email.has_value());
}

TEST_F(ConfigurationDataBaseTest, ItemWithoutBaseUrlIsNotSaved) {
  auto store = ConfigurationDataBase::make();
  ConfigurationItem item;
  item.about_tel = "123";
  EXPECT_FALSE(save(*store, item));
  // The refused item must leave no trace: the phone number it carried has not reached the table.
  EXPECT_EQ(column("quote(about_tel)"), "NULL\n");
}

TEST_F(ConfigurationDataBaseTest, WithoutSeedTheStoreOpensEmptyAndSaveFails) {
  auto& bundle = platform::Bundle::mainBundle();
  const auto packaged = bundle.resourcePath();
  // The main bundle is shared by the whole process, so the path is changed for the opening alone.
  // It is put back before the first assertion, which could otherwise leave the test early with the
  // wrong path set.
  bundle.setResourcePath(sandbox.path() / "no-resources");
  auto store = ConfigurationDataBase::make();
  bundle.setResourcePath(packaged);
  ASSERT_TRUE(store->isOpen());
  // Reading still gives an item, one without a base URL, instead of nothing.
  auto item = store->selectConfigurationDBItem();
  ASSERT_TRUE(item);
  EXPECT_FALSE(item->base_url.has_value());
  ConfigurationItem full;
  // The item has a base URL, so the refusal can't be the one for an item without it.
  full.base_url = "http://h";
  EXPECT_FALSE(save(*store, full));
}

TEST(ConfigurationItemTest, BuiltFromInitAnswer) {
  const auto data = nlohmann::ordered_json::parse(R"({
    "base_url": "http://h/api", "gs": 3, "reg_mobile": "yes", "pc_switch": "12abc", "recommend_app": 0,
    "songgift": null, "lottery_room_open": "1",
    "open_platform": {"pre_url": "p", "list": [
      {"name": "qq", "tid": "1", "login_app": 1}, {"name": "weibo", "tid": "2", "login_app": "0"},
      {"name": "renren", "tid": "3"}, {"name": "other", "tid": "4"}, {"name": "qq", "tid": "5", "login_app": 0}]}
  })");
  // Values are converted leniently: the number 3 becomes "3", "yes" counts as true, "12abc" gives
  // its leading 12, and null leaves the field without a value, as a missing key does.
  const auto item = ConfigurationItem::itemWithInitData(data);
  EXPECT_EQ(item.base_url, "http://h/api");
  EXPECT_EQ(item.grayscale, "3");
  EXPECT_TRUE(item.showMobleReg);
  EXPECT_EQ(item.defaultEnterRechargeViewType, 12);
  EXPECT_FALSE(item.rec_app);
  EXPECT_FALSE(item.requestSongGiftId.has_value());
  EXPECT_TRUE(item.lottery_room_open);
  EXPECT_FALSE(item.about_website.has_value());
  EXPECT_EQ(item.platform_pre_url, "p");
  EXPECT_EQ(item.platform_tid_qq, "5");  // the later "qq" element wins
  // The later element replaces the login flag as well: 1 from the first "qq", 0 from the second.
  EXPECT_FALSE(item.platform_qq_login_app);
  EXPECT_EQ(item.platform_name_sina, "weibo");
  EXPECT_EQ(item.platform_tid_sina, "2");
  EXPECT_EQ(item.platform_tid_ren, "3");
  // With no "gs" in the answer the field is an empty string, not absent.
  EXPECT_EQ(ConfigurationItem::itemWithInitData(nlohmann::ordered_json::parse(R"({"x":1})")).grayscale, "");
}

}  // namespace
