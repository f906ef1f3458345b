/*
 * Stores usage records as rows of one SQL table and hands them back in batches for upload. A
 * record goes in through an insert, comes out through the limited select with its row id, and is
 * removed by passing the same items to the delete. The insert, select, count and delete calls each
 * run openDB first and give up with false, zero or an empty list when it fails. The factory opens
 * the database, creates the table and then adds columns that an older table lacks, so a store
 * should come from it and not from the bare constructor.
 */
#include "dataservice/LogDataBase.h"

#include "dataservice/Dispatch.h"

namespace {

constexpr char kDBName[] = "db_log";

// Despite the name, the callback runs with false on the calling thread, before the caller returns.
// An empty callback is skipped.
void failLater(const std::function<void(bool)>& completed) {
  if (completed) completed(false);
}

}  // namespace

std::shared_ptr<LogDataBase> LogDataBase::make() {
  auto store = std::make_shared<LogDataBase>();
  store->openDB();
  store->createTable();
  return store;
}

// The static is built once on the first call, even when several threads arrive together. The
// results of opening and creating are not checked here, since later operations open again.
std::shared_ptr<LogDataBase> LogDataBase::sharedLogDataBase() {
  static const std::shared_ptr<LogDataBase> instance = make();
  return instance;
}

bool LogDataBase::openDB() {
  DBItem item;
  item.dbName = kDBName;
  return DBCenter::openDB(item);
}

// CREATE ... IF NOT EXISTS leaves an existing table untouched, whatever columns it has, so the
// column step must follow it. A new column has to go into both this statement and that step.
void LogDataBase::createTable() {
  createTableWithSQLStr(
      "CREATE TABLE IF NOT EXISTS logTable(actioncode text NOT NULL,did text,netType text,mobile text,"
      "systemVersion text,appVersion text,timestamp text,channelid text,language text,oemid text,userid text,"
      "actionvalue1 text,actionvalue2 text,actionvalue3 text,actionvalue4 text,actionvalue5 text,graycale text,"
      "actionvalue6 text)");
  addColumnParameter();
}

void LogDataBase::addColumnParameter() {
  // On a current table each fails and nothing changes.
  for (const char* column : {"actionvalue4", "actionvalue5", "graycale", "actionvalue6"}) {
    DBItem item;
    // The column name is joined into the text because SQL cannot bind identifiers. It comes from
    // the fixed list above, not from input.
    item.sqlString = std::string("ALTER TABLE logTable ADD COLUMN ") + column + " text";
    updateDBWithItem(item);
  }
}

void LogDataBase::insertLogWithLogItem(const UserActionLogItem& item) { insertLogDBWith(item, {}); }

void LogDataBase::insertLogDBWith(const UserActionLogItem& item, std::function<void(bool)> completed) {
  if (!openDB()) {
    failLater(completed);
    return;
  }
  DBItem request;
  // Values bind by position, so their order must match the column list exactly. The column is
  // spelled "graycale" in the table, the insert and the select, and all must agree.
  request.sqlString = DBStatement(
      "INSERT INTO logTable (actioncode,did,netType,mobile,systemVersion,appVersion,timestamp,channelid,language,"
      "oemid,userid,actionvalue1,actionvalue2,actionvalue3,actionvalue4,actionvalue5,graycale,actionvalue6) "
      "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
      {item.actionCode, item.did, item.netType, item.mobile, item.systemVersion, item.appVersion, item.timestamp,
       item.channelid, item.language, item.oemid, item.userID, item.actionValue1, item.actionValue2, item.actionValue3,
       item.actionValue4, item.actionValue5, item.grayscale, item.actionValue6});
  updateDBWithItem(request, std::move(completed));
}

// Zero also stands for a failed query, so it does not prove that the table is empty.
int32_t LogDataBase::selectLogDBTableCount() {
  if (!openDB()) return 0;
  DBItem query;
  query.sqlString = "SELECT count(*) FROM logTable";
  auto rows = selectSynchronousDBDataWithItem(query);
  if (!rows || !rows->next()) return 0;
  return rows->intForColumn("count(*)");
}

std::vector<UserActionLogItem> LogDataBase::selectLogDBWithLimit(int limit) {
  std::vector<UserActionLogItem> items;
  if (!openDB()) return items;
  DBItem query;
  // `*` does not include the implicit rowid, so it is selected under its own name for the later
  // delete.
  query.sqlString = DBStatement("select rowid AS kuv_rowid, * from logTable order by rowid limit ?", {int64_t{limit}});
  auto rows = selectSynchronousDBDataWithItem(query);
  if (!rows) return items;
  while (rows->next()) {
    auto text = [&](const char* column) { return rows->stringForColumn(column).value_or(""); };
    UserActionLogItem item;
    // std::stoll throws on an empty string, so a missing row id is read as "0".
    item.rowId = std::stoll(text("kuv_rowid").empty() ? "0" : text("kuv_rowid"));
    item.actionCode = text("actioncode");
    item.did = text("did");
    item.netType = text("netType");
    item.mobile = text("mobile");
    item.systemVersion = text("systemVersion");
    item.appVersion = text("appVersion");
    item.timestamp = text("timestamp");
    item.channelid = text("channelid");
    item.language = text("language");
    item.oemid = text("oemid");
    item.userID = text("userid");
    item.actionValue1 = text("actionvalue1");
    item.actionValue2 = text("actionvalue2");
    item.actionValue3 = text("actionvalue3");
    item.actionValue4 = text("actionvalue4");
    item.actionValue5 = text("actionvalue5");
    item.grayscale = text("graycale");
    item.actionValue6 = text("actionvalue6");
    items.push_back(std::move(item));
  }
  return items;
}

void LogDataBase::deleteLogDBWithLogArray(const std::vector<UserActionLogItem>& items,
                                          std::function<void(bool)> completed) {
  if (!openDB()) {
    failLater(completed);
    return;
  }
  // By row id: rows that share a millisecond time stamp but were not sent stay.
  DBItem batch;
  // Engages the optional list even when there are no items, so that the loop can append through
  // it.
  batch.sqlStringArray.emplace();
  for (const auto& item : items)
    batch.sqlStringArray->emplace_back("DELETE FROM logTable WHERE rowid = ?", std::vector<DBValue>{item.rowId});
  updateDBWithItem(batch, std::move(completed));
}
