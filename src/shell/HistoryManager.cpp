/*
 * Keeps visited rooms in one SQL table on top of DBCenter. Each operation calls openDB first,
 * fills a DBItem with the database name and a statement, and hands it to one of the base class's
 * synchronous or asynchronous calls. The table is created in make() and not by the operations, so
 * an object should come from there. Recording a visit is three synchronous steps in a fixed order:
 * delete the room's row, insert the new one, trim the table.
 */
#include "shell/HistoryManager.h"

#include "platform/RunLoop.h"

namespace {

constexpr char kDBName[] = "db_vh";

// A missing value is bound as the empty alternative of DBValue, which keeps "no title" apart from
// an empty title.
DBValue bind(const std::optional<std::string>& value) { return value ? DBValue(*value) : DBValue(std::monostate{}); }

}  // namespace

std::shared_ptr<HistoryManager> HistoryManager::make() {
  auto store = std::make_shared<HistoryManager>();
  store->openDB();
  store->createTable();
  return store;
}

HistoryManager::~HistoryManager() { closeDB(); }

bool HistoryManager::openDB() {
  // Makes repeated calls cheap, which lets each operation call openDB without tracking whether the
  // store is open.
  if (isOpen()) return true;
  DBItem item;
  item.dbName = kDBName;
  return DBCenter::openDB(item);
}

void HistoryManager::createTable() {
  createTableWithSQLStr(
      "CREATE TABLE IF NOT EXISTS visiterHistory(hId text NOT NULL UNIQUE,title text,iconUrl text,timestamp timestamp "
      "NOT NULL)");
}

// Rows keep the order of the query, so newest-first comes from its ORDER BY and not from here.
std::vector<QVRoomItem> HistoryManager::parsingSelectedResult(DBResultSet& result) {
  std::vector<QVRoomItem> rooms;
  while (result.next()) {
    QVRoomItem room;
    room.roomId = result.stringForColumn("hId");
    room.roomName = result.stringForColumn("title");
    room.roomIcon = result.stringForColumn("iconUrl");
    room.roomTime = result.stringForColumn("timestamp");
    rooms.emplace_back(std::move(room));
  }
  return rooms;
}

void HistoryManager::localVisterHistoryList(ListCompletion completed) {
  if (!openDB()) {
    // On this path the completion runs before the method returns, so a caller must have its state
    // ready before asking for the list.
    if (completed) completed({});
    return;
  }
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = "SELECT * FROM visiterHistory ORDER BY timestamp DESC LIMIT 20";
  asynchronousSelectDBDataWithItem<QVRoomItem>(
      item, &HistoryManager::parsingSelectedResult,
      [completed = std::move(completed)](std::optional<std::vector<QVRoomItem>> rooms) {
        // A query without a result arrives as nullopt and is passed on as an empty list; the
        // caller can't tell it from an empty history.
        if (completed) completed(std::move(rooms).value_or(std::vector<QVRoomItem>()));
      });
}

bool HistoryManager::insertVisterRoomItem(const QVRoomItem& room) {
  if (!openDB() || !room.roomId) return false;
  // hId is UNIQUE, so the insertion of a room visited before would fail if its old row were still
  // there.
  deleteVisterRoomWithId(*room.roomId);
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = DBStatement("INSERT INTO visiterHistory (hId, title, iconUrl, timestamp) VALUES (?,?,?,?)",
                               {*room.roomId, bind(room.roomName), bind(room.roomIcon), timestampText()});
  if (!updateSynchronousDBDataWithItem(item)) return false;
  // The table keeps the newest rooms only; the list shows 20 of them.
  item.sqlString = DBStatement(
      "DELETE FROM visiterHistory WHERE rowid NOT IN (SELECT rowid FROM visiterHistory ORDER BY timestamp DESC LIMIT "
      "?)",
      {int64_t{kKept}});
  // The outcome of the trim is not reported: the visit is already stored, and the next insertion
  // trims again. With 501 rows, the one with the oldest timestamp goes.
  updateSynchronousDBDataWithItem(item);
  return true;
}

void HistoryManager::deleteVisterRoomWithId(const std::string& roomId) {
  if (!openDB()) return;
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = DBStatement("DELETE FROM visiterHistory WHERE hId = ?", {roomId});
  updateSynchronousDBDataWithItem(item);
}

void HistoryManager::deleteVisterRoomWithId(const std::string& roomId, std::function<void(bool deleted)> completed) {
  if (!openDB()) {
    // Later, as an answer from the store would come.
    if (completed) platform::RunLoop::main().postAsync([completed = std::move(completed)] { completed(false); });
    return;
  }
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = DBStatement("DELETE FROM visiterHistory WHERE hId = ?", {roomId});
  updateDBWithItem(item, [completed = std::move(completed)](bool deleted) {
    if (completed) completed(deleted);
  });
}

void HistoryManager::deleteAllLocalVisterHistory() {
  if (!openDB()) return;
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = "DELETE FROM visiterHistory";
  // The callback is empty because this method offers its caller no completion.
  updateDBWithItem(item, [](bool) {});
}
