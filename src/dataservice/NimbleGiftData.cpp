/*
 * Keeps a gift record in a local SQL table and reads it back. make() opens the database and
 * creates the table before handing out the store. Writes build their statements on the caller's
 * thread and go through runInOrder to a queue, with the result delivered on the main thread, while
 * reads do not pass through that queue. The table definition, the insert and the read share one
 * column layout and must be changed together.
 */
#include "dataservice/NimbleGiftData.h"

#include "dataservice/DataCenterDebugLog.h"
#include "dataservice/Dispatch.h"

namespace {

constexpr char kDBName[] = "kNimbleGift_DB_Name";

// Turns an absent value into SQL NULL, which keeps it distinct from an empty string.
DBValue bind(const std::optional<std::string>& value) { return value ? DBValue(*value) : DBValue(std::monostate{}); }

}  // namespace

NimbleGiftData::NimbleGiftData() : queue_(std::make_unique<platform::DispatchQueue>("NimbleGiftData")) {}

// The queue runs what is queued and joins before the connection goes.
NimbleGiftData::~NimbleGiftData() { queue_.reset(); }

std::shared_ptr<NimbleGiftData> NimbleGiftData::make() {
  auto store = std::make_shared<NimbleGiftData>();
  store->openDB();
  store->createTable();
  return store;
}

std::shared_ptr<NimbleGiftData> NimbleGiftData::shareGiftData() {
  static const std::shared_ptr<NimbleGiftData> instance = make();
  return instance;
}

bool NimbleGiftData::openDB() {
  DBItem item;
  item.dbName = kDBName;
  return DBCenter::openDB(item);
}

// Does nothing when the table exists, so a column added here does not reach a database created
// earlier. The insert fills the 16 columns by position, so their order counts.
void NimbleGiftData::createTable() {
  createTableWithSQLStr(
      "CREATE TABLE IF NOT EXISTS kNimbleGift_DB_table_name(kNimbleGift_DB_gift_Cid text,kNimbleGift_DB_gift_Cname "
      "text,kNimbleGift_DB_gift_Desc text,kNimbleGift_DB_gift_baseGoodId text,kNimbleGift_DB_gift_goodId text,"
      "kNimbleGift_DB_gift_Name text,kNimbleGift_DB_gift_Pack text,kNimbleGift_DB_gift_Price text,"
      "kNimbleGift_DB_gift_Unit text,kNimbleGift_DB_gift_Icon text,kNimbleGift_DB_gift_isSuper text,"
      "kNimbleGift_DB_gift_EndTime text,kNimbleGift_DB_gift_Toast text,kNimbleGift_DB_gift_Num text,"
      "kNimbleGift_DB_gift_InLiveRoom text,kNimbleGift_DB_gift_Send_Number text)");
  DataCenterDebugLog(5, "NimbleGift db: %s", localDBPath(kDBName).c_str());
}

void NimbleGiftData::runInOrder(std::vector<DBStatement> statements, std::function<void(bool)> completed) {
  // The pointer in `keep` holds the store until the completion has run. lock() gives null instead
  // of throwing when no shared_ptr owns the store. The lambda is mutable so that its captures can
  // be moved on.
  queue_->async([this, keep = weak_from_this().lock(), statements = std::move(statements),
                 completed = std::move(completed)]() mutable {
    // A delete or an insert alone runs directly; the pair from replaceWithItem runs as a
    // transaction, so a failed insert also undoes the delete.
    const bool ok = statements.size() == 1 ? runLocked(statements.front()) : runTransactionLocked(statements);
    // The store is let go on the main thread: its last owner must not be its own queue, which
    // cannot join itself.
    Dispatch::toMain([keep = std::move(keep), completed = std::move(completed), ok] {
      if (completed) completed(ok);
    });
  });
}

// Lists the values in the table's column order. The room flag is stored as the text "1" or "0",
// which getLocalData compares against.
DBStatement NimbleGiftData::insertStatement(const NimbleGiftItem& item) {
  return DBStatement(
      "INSERT INTO kNimbleGift_DB_table_name VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
      {bind(item.gift_Cid), bind(item.gift_Cname), bind(item.gift_Desc), bind(item.gift_baseGoodId),
       bind(item.gift_goodId), bind(item.gift_Name), bind(item.gift_Pack), bind(item.gift_Price), bind(item.gift_Unit),
       bind(item.gift_Icon), bind(item.gift_isSuper), bind(item.gift_EndTime), bind(item.gift_Toast),
       DBValue(item.gift_Num), DBValue(std::string(item.gift_InLiveRoom ? "1" : "0")), bind(item.send_Num)});
}

void NimbleGiftData::addTableLineWithItem(const NimbleGiftItem& item, std::function<void(bool)> completed) {
  if (!openDB()) return;
  runInOrder({insertStatement(item)}, std::move(completed));
}

void NimbleGiftData::replaceWithItem(const NimbleGiftItem& item, std::function<void(bool)> completed) {
  if (!openDB()) return;
  // The delete has to come first, or it would remove the new row as well.
  runInOrder({"DELETE FROM kNimbleGift_DB_table_name", insertStatement(item)}, std::move(completed));
}

void NimbleGiftData::deleteTableLineAfterCompleted(std::function<void(bool)> completed) {
  if (!openDB()) return;
  runInOrder({"DELETE FROM kNimbleGift_DB_table_name"}, std::move(completed));
}

// Does not wait for queue_, so a write that is still queued may be missing from the result. Call
// it from that write's completion to see the new row.
std::optional<NimbleGiftItem> NimbleGiftData::getLocalData() {
  if (!openDB()) return std::nullopt;
  NimbleGiftItem item;
  DBItem query;
  query.sqlString = "SELECT * FROM kNimbleGift_DB_table_name";
  auto rows = selectSynchronousDBDataWithItem(query);
  // A failed query gives the same empty item as an empty table.
  if (!rows) return item;
  // A field stored without a value reads back absent.
  while (rows->next()) {
    item.gift_Cid = rows->stringForColumn("kNimbleGift_DB_gift_Cid");
    item.gift_Cname = rows->stringForColumn("kNimbleGift_DB_gift_Cname");
    item.gift_Desc = rows->stringForColumn("kNimbleGift_DB_gift_Desc");
    item.gift_baseGoodId = rows->stringForColumn("kNimbleGift_DB_gift_baseGoodId");
    item.gift_goodId = rows->stringForColumn("kNimbleGift_DB_gift_goodId");
    item.gift_Name = rows->stringForColumn("kNimbleGift_DB_gift_Name");
    item.gift_Pack = rows->stringForColumn("kNimbleGift_DB_gift_Pack");
    item.gift_Price = rows->stringForColumn("kNimbleGift_DB_gift_Price");
    item.gift_Unit = rows->stringForColumn("kNimbleGift_DB_gift_Unit");
    item.gift_Icon = rows->stringForColumn("kNimbleGift_DB_gift_Icon");
    item.gift_isSuper = rows->stringForColumn("kNimbleGift_DB_gift_isSuper");
    item.gift_EndTime = rows->stringForColumn("kNimbleGift_DB_gift_EndTime");
    item.gift_Toast = rows->stringForColumn("kNimbleGift_DB_gift_Toast");
    // This field is not optional in the insert, so a missing number is read as "0".
    item.gift_Num = rows->stringForColumn("kNimbleGift_DB_gift_Num").value_or("0");
    const auto inRoom = rows->stringForColumn("kNimbleGift_DB_gift_InLiveRoom");
    // A value other than "1" or "0", or none, leaves the flag as it was.
    if (inRoom == "1") item.gift_InLiveRoom = true;
    if (inRoom == "0") item.gift_InLiveRoom = false;
    item.send_Num = rows->stringForColumn("kNimbleGift_DB_gift_Send_Number");
  }
  rows->close();
  return item;
}
