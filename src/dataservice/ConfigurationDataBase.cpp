/*
 * Stores the client configuration in one database row and reads it back. make() opens the file,
 * fills the table of column defaults and then migrates, in that order, because the migration needs
 * an open database and takes its columns from that table. Saving and loading both call openDB
 * first, so a store that failed to open gets another attempt. Saving reports through a completion,
 * while loading returns its result directly. The two sides must agree on the column names, which
 * differ from the item's members in places: grayscale, for example, is kept in reservetion1.
 */
#include "dataservice/ConfigurationDataBase.h"

#include <filesystem>
#include <system_error>

#include "dataservice/Dispatch.h"
#include "dataservice/JsonReading.h"
#include "dataservice/PackageResources.h"

namespace {

constexpr const char* kDBName = "db_initconf";
constexpr const char* kOldDBName = "db_initconfig";
constexpr const char* kTable = "InitConfigTable";

// The stored columns in the order the store reads them.
const std::vector<std::string>& readColumns() {
  // These names form the SELECT list, and the values are later fetched by name, so a field read in
  // selectConfigurationDBItem needs its column here too. The last six are the columns the
  // migration adds, which is why the migration has to run before the first read.
  static const std::vector<std::string> columns = {"kuvkuv",
                                                   "base_url",
                                                   "room_message_url",
                                                   "ios_pay_url",
                                                   "about_website",
                                                   "about_email",
                                                   "about_tel",
                                                   "about_business",
                                                   "about_qq",
                                                   "about_weibo",
                                                   "plat_pre_url",
                                                   "plat_success_url",
                                                   "plat_fail_url",
                                                   "plat_name_qq",
                                                   "plat_tid_qq",
                                                   "plat_name_sina",
                                                   "plat_tid_sina",
                                                   "plat_name_ren",
                                                   "plat_tid_ren",
                                                   "showmobilereg",
                                                   "regcode",
                                                   "web_ver",
                                                   "web_down_url",
                                                   "web_params",
                                                   "reservetion1",
                                                   "plat_sina_login_app",
                                                   "plat_qq_login_app",
                                                   "plat_ren_login_app",
                                                   "requestSongGiftId",
                                                   "defaultEnterRechargeViewType",
                                                   "isRecommendApp"};
  return columns;
}

// An absent text is bound as a default DBValue and not as an empty string, which keeps the two
// cases apart.
DBValue textValue(const std::optional<std::string>& v) { return v ? DBValue(*v) : DBValue(); }
// Flags are stored as the texts "1" and "0"; reading turns them back with booleanOfText.
DBValue flagValue(bool b) { return DBValue(std::string(b ? "1" : "0")); }

}  // namespace

std::shared_ptr<ConfigurationDataBase> ConfigurationDataBase::make() {
  auto store = std::make_shared<ConfigurationDataBase>();
  store->openDB();
  store->createColumnDict();
  store->addColumnParameter();
  return store;
}

std::shared_ptr<ConfigurationDataBase> ConfigurationDataBase::sharedDataBase() {
  // A local static is initialised once even when several threads arrive together, so the others
  // wait until the migration is done before they get the store.
  static const std::shared_ptr<ConfigurationDataBase> instance = make();
  return instance;
}

bool ConfigurationDataBase::openDB() {
  std::error_code ec;
  // The error_code overload does not throw, and a file that is already gone is no error, so this
  // can run at every call.
  std::filesystem::remove(localDBPath(kOldDBName), ec);
  // The seed is copied only where no file is: a damaged or empty file goes aside first, or the
  // configuration table would never come back.
  const std::string seed = PackageResources::pathForResource(kDBName);
  // Only a closed store is examined, so a file in use is not moved away under its connection.
  if (!isOpen()) {
    // On failure file_size returns the largest unsigned value, which would pass the "> 0" test, so
    // `ec` is checked as well. On success the call clears `ec`, so the result of the removal above
    // has no influence here.
    const auto seedBytes = std::filesystem::file_size(seed, ec);
    setAsideIfDamaged(kDBName, !ec && seedBytes > 0);
  }
  copyDataBaseFromPath(seed, kDBName);
  // A store that is already open keeps its connection, which makes repeated calls cheap.
  if (!isOpen()) {
    DBItem item;
    item.dbName = kDBName;
    setIsOpen(DBCenter::openDB(item));
  }
  return isOpen();
}

void ConfigurationDataBase::createColumnDict() {
  // Maps each added column to the default it gets in the key row. A default is written only when
  // its column has just been added, so it does not replace a value saved earlier.
  columnDict_ = {{"plat_sina_login_app", "1"},          {"plat_qq_login_app", "1"},
                 {"plat_ren_login_app", "0"},           {"requestSongGiftId", "6542"},
                 {"defaultEnterRechargeViewType", "1"}, {"isRecommendApp", "0"}};
}

std::vector<std::string> ConfigurationDataBase::addColumnParameterWithDBName(const std::string& table,
                                                                             const std::vector<std::string>& columns) {
  std::vector<std::string> results;
  results.reserve(columns.size());
  // Each column has its own statement, so one that fails does not hold back the rest. Adding a
  // column that already exists fails and gives "0", which is the usual result once a file has been
  // migrated. The results keep the order of `columns`.
  for (const auto& column : columns) {
    // Table and column names are the store's own fixed names, never data.
    const bool ok = runLocked(DBStatement("ALTER TABLE " + table + " ADD COLUMN " + column + " text"));
    results.emplace_back(ok ? "1" : "0");
  }
  return results;
}

void ConfigurationDataBase::addColumnParameter() {
  std::vector<std::string> columns;
  for (const auto& [name, value] : columnDict_) columns.push_back(name);
  const auto added = addColumnParameterWithDBName(kTable, columns);
  for (size_t i = 0; i < columns.size(); ++i) {
    // Names and results are matched by index. If only isRecommendApp is missing, the map's name
    // order gives "0", "1", "0", "0", "0", "0", and only index 1 gets its default.
    if (added[i] != "1") continue;
    // SQL parameters can stand for values but not for column names, so the name is joined into the
    // text while the default and the key are bound.
    updateDBWithSQLString(DBStatement("UPDATE InitConfigTable SET " + columns[i] + " = ? WHERE kuvkuv = ?",
                                      {columnDict_.at(columns[i]), std::string("kuvkuv")}));
  }
}

void ConfigurationDataBase::updateDBWithSQLString(const DBStatement& statement) { runLocked(statement); }

void ConfigurationDataBase::updateConfigurationDBWithItem(const ConfigurationItem& item,
                                                          std::function<void(bool)> completed) {
  // An item without a base URL is refused as a whole, so an incomplete answer cannot overwrite the
  // stored row.
  if (!openDB() || !item.base_url) {
    if (completed) Dispatch::toMain([completed = std::move(completed)] { completed(false); });
    return;
  }
  DBItem request;
  request.dbName = kDBName;
  // UPDATE changes only a row that exists, so the key row has to come from the seed file. The
  // values are bound by position: thirty for the SET list in its written order, then the key for
  // WHERE. A new column must be added at the same place in both lists, or the later values land in
  // the wrong columns. Each save replaces all thirty, so an absent field also clears what was
  // stored before.
  request.sqlString = DBStatement(
      "UPDATE InitConfigTable SET base_url = ?, room_message_url = ?, ios_pay_url = ?, about_website = ?, "
      "about_email = ?, about_tel = ?, about_business = ?, about_qq = ?, about_weibo = ?, plat_pre_url = ?, "
      "plat_success_url = ?, plat_fail_url = ?, plat_name_qq = ?, plat_tid_qq = ?, plat_name_sina = ?, "
      "plat_tid_sina = ?, plat_name_ren = ?, plat_tid_ren = ?, showmobilereg = ?, regcode = ?, web_ver = ?, "
      "web_down_url = ?, web_params = ?, reservetion1 = ?, plat_sina_login_app = ?, plat_qq_login_app = ?, "
      "plat_ren_login_app = ?, requestSongGiftId = ?, defaultEnterRechargeViewType = ?, isRecommendApp = ? "
      "WHERE kuvkuv = ?",
      {textValue(item.base_url),
       textValue(item.room_message_url),
       textValue(item.ios_pay_url),
       textValue(item.about_website),
       textValue(item.about_email),
       textValue(item.about_tel),
       textValue(item.about_business),
       textValue(item.about_qq),
       textValue(item.about_weibo),
       textValue(item.platform_pre_url),
       textValue(item.platform_success_url),
       textValue(item.platform_fail_url),
       textValue(item.platform_name_qq),
       textValue(item.platform_tid_qq),
       textValue(item.platform_name_sina),
       textValue(item.platform_tid_sina),
       textValue(item.platform_name_ren),
       textValue(item.platform_tid_ren),
       flagValue(item.showMobleReg),
       textValue(item.reg_code),
       textValue(item.web_ver),
       textValue(item.web_down_url),
       textValue(item.web_params),
       textValue(item.grayscale),
       flagValue(item.platform_sina_login_app),
       flagValue(item.platform_qq_login_app),
       flagValue(item.platform_ren_login_app),
       textValue(item.requestSongGiftId),
       DBValue(std::to_string(item.defaultEnterRechargeViewType)),
       flagValue(item.rec_app),
       std::string("kuvkuv")});
  updateDBWithItem(request, std::move(completed));
}

std::optional<ConfigurationItem> ConfigurationDataBase::selectConfigurationDBItem() {
  // Nothing is returned only when the store does not open. A failed query or an empty table still
  // gives an item, with its default values and grayscale "0".
  if (!openDB()) return std::nullopt;
  ConfigurationItem item;
  std::string sql = "SELECT DISTINCT ";
  const auto& columns = readColumns();
  // The separator goes before each name but the first, giving "kuvkuv, base_url, room_message_url"
  // and so on with no trailing comma.
  for (size_t i = 0; i < columns.size(); ++i) sql += (i ? ", " : "") + columns[i];
  sql += " FROM InitConfigTable";
  DBItem request;
  request.sqlString = DBStatement(sql);
  auto rows = selectSynchronousDBDataWithItem(request);
  if (rows) {
    // The query has no WHERE clause, so with several differing rows each one overwrites the item
    // and the last one read stays.
    while (rows->next()) {
      auto text = [&](const char* column) { return rows->stringForColumn(column); };
      // A flag column without a value is read as empty text.
      auto flag = [&](const char* column) { return JsonReading::booleanOfText(text(column).value_or("")); };
      item.base_url = text("base_url");
      item.room_message_url = text("room_message_url");
      item.ios_pay_url = text("ios_pay_url");
      item.about_website = text("about_website");
      item.about_email = text("about_email");
      item.about_tel = text("about_tel");
      item.about_business = text("about_business");
      item.about_qq = text("about_qq");
      item.about_weibo = text("about_weibo");
      item.platform_pre_url = text("plat_pre_url");
      item.platform_success_url = text("plat_success_url");
      item.platform_fail_url = text("plat_fail_url");
      item.platform_name_qq = text("plat_name_qq");
      item.platform_tid_qq = text("plat_tid_qq");
      item.platform_name_sina = text("plat_name_sina");
      item.platform_tid_sina = text("plat_tid_sina");
      item.platform_name_ren = text("plat_name_ren");
      item.platform_tid_ren = text("plat_tid_ren");
      item.showMobleReg = flag("showmobilereg");
      item.reg_code = text("regcode");
      item.web_ver = text("web_ver");
      item.web_down_url = text("web_down_url");
      item.web_params = text("web_params");
      item.grayscale = text("reservetion1");
      item.platform_sina_login_app = flag("plat_sina_login_app");
      item.platform_qq_login_app = flag("plat_qq_login_app");
      item.platform_ren_login_app = flag("plat_ren_login_app");
      item.requestSongGiftId = text("requestSongGiftId");
      // The number is parsed from text in a wider type and narrowed to the 32 bits of the field.
      item.defaultEnterRechargeViewType =
          static_cast<int32_t>(JsonReading::integerOfText(text("defaultEnterRechargeViewType").value_or("")));
      item.rec_app = flag("isRecommendApp");
    }
    rows->close();
  }
  // Gives callers a present value even when the column is empty or no row was read.
  if (!item.grayscale) item.grayscale = "0";
  return item;
}
