/*
 * Stores the push rule in one SQLite table through the DBCenter base class. A store is opened and
 * given its table by make(), and the insert, update and select methods call openDB() again before
 * they touch the table. Writes report through a completion, while the select returns its answer
 * directly. Absent settings travel as SQL NULL in both writes.
 */
#include "dataservice/SystemSettingDataBase.h"

#include "dataservice/Dispatch.h"

namespace {
constexpr char kDBName[] = "db_systemSetting";
}  // namespace

// Opening comes before creating the table, which needs the open database. Neither step's outcome
// stops make(), so the caller gets a store even when the file did not open.
std::shared_ptr<SystemSettingDataBase> SystemSettingDataBase::make() {
  auto store = std::make_shared<SystemSettingDataBase>();
  store->openDB();
  store->createTable();
  return store;
}

std::shared_ptr<SystemSettingDataBase> SystemSettingDataBase::sharedDataBase() {
  static const std::shared_ptr<SystemSettingDataBase> instance = make();
  return instance;
}

bool SystemSettingDataBase::openDB() {
  DBItem item;
  item.dbName = kDBName;
  return DBCenter::openDB(item);
}

// IF NOT EXISTS keeps existing rows when this runs on every start. Because is_open is NOT NULL, an
// insert whose isOpen is absent is refused by SQLite.
void SystemSettingDataBase::createTable() {
  createTableWithSQLStr(
      "CREATE TABLE IF NOT EXISTS systemSettingTable(is_open text NOT NULL,shake text,ring text,mdr text,"
      "mdr_start text,mdr_end text,kuvkuv_id text)");
}

namespace {

// Keeps an absent setting (NULL) apart from one that is set to an empty string.
DBValue bind(const std::optional<std::string>& value) { return value ? DBValue(*value) : DBValue(std::monostate{}); }

}  // namespace

void SystemSettingDataBase::insertPushSettingWithItem(const PushSettingItem& item, const std::string& kuvkuvID,
                                                      std::function<void(bool)> completed) {
  if (!openDB()) return;
  DBItem request;
  request.sqlString = DBStatement(
      "INSERT INTO systemSettingTable (is_open,shake,ring,mdr,mdr_start,mdr_end,kuvkuv_id) VALUES (?,?,?,?,?,?,?)",
      {bind(item.isOpen), bind(item.shake), bind(item.ring), bind(item.mdr), bind(item.mdrStart), bind(item.mdrEnd),
       DBValue(kuvkuvID)});
  updateDBWithItem(request, std::move(completed));
}

void SystemSettingDataBase::updatePushSettingDBWithItem(const PushSettingItem& item, const std::string& /*kuvkuvID*/,
                                                        std::function<void(bool)> completed) {
  if (!openDB()) {
    // The failure is passed to the main thread through Dispatch, not called from inside this
    // method.
    if (completed) Dispatch::toMain([completed = std::move(completed)] { completed(false); });
    return;
  }
  // Rows are not told apart by user: every stored row takes the new rule.
  DBItem request;
  // With no stored row the UPDATE matches nothing and adds nothing, so a first rule has to come
  // from an insert.
  request.sqlString = DBStatement(
      "UPDATE systemSettingTable SET is_open=?,shake=?,ring=?,mdr=?,mdr_start=?,mdr_end=?",
      {bind(item.isOpen), bind(item.shake), bind(item.ring), bind(item.mdr), bind(item.mdrStart), bind(item.mdrEnd)});
  updateDBWithItem(request, std::move(completed));
}

std::optional<PushSettingItem> SystemSettingDataBase::selectPushSettingDBItem() {
  if (!openDB()) return std::nullopt;
  PushSettingItem item;
  DBItem query;
  query.sqlString = "SELECT DISTINCT is_open,shake,ring,mdr,mdr_start,mdr_end FROM systemSettingTable";
  auto rows = selectSynchronousDBDataWithItem(query);
  // A failed select gives an item with no settings; nullopt is kept for a store that did not open.
  if (!rows) return item;
  // Each row overwrites the one before: rows with is_open "0" and then "1" leave "1".
  while (rows->next()) {
    item.isOpen = rows->stringForColumn("is_open");
    item.shake = rows->stringForColumn("shake");
    item.ring = rows->stringForColumn("ring");
    item.mdr = rows->stringForColumn("mdr");
    item.mdrStart = rows->stringForColumn("mdr_start");
    item.mdrEnd = rows->stringForColumn("mdr_end");
  }
  rows->close();
  return item;
}
