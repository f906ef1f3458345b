#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/DBCenter.h"
#include "dataservice/QVRoomItem.h"

// The store of visited rooms: the file "db_vh" with one table, "visiterHistory", one row per
// room (id, name, picture URL, time of the visit as seconds since 1970 with six decimals); the
// newest 500 rooms are kept.
//
// Threads: called on the main thread. The list and the asynchronous deletions run on the
// global queue under the store's lock and complete on the main thread, each completion with
// its own request's answer; insertVisterRoomItem and the synchronous deletion run under the
// same lock on the caller's thread. Every value is bound.
class HistoryManager : public DBCenter {
 public:
  // The table keeps this many of the newest rooms.
  static constexpr int64_t kKept = 500;
  using ListCompletion = std::function<void(std::vector<QVRoomItem>)>;

  // Opens the store and creates the table when missing. Made by its owner (no shared one).
  static std::shared_ptr<HistoryManager> make();
  ~HistoryManager() override;

  bool openDB();
  void createTable();

  // The 20 most recent rooms, newest first; empty when the store cannot be opened.
  void localVisterHistoryList(ListCompletion completed);
  // Records a visit now: deletes the room's row, then inserts it with the current time.
  // False when the store cannot be opened, the room has no id, or the insertion failed.
  bool insertVisterRoomItem(const QVRoomItem& room);
  void deleteVisterRoomWithId(const std::string& roomId);
  // Calls `completed` on the main thread with whether the row went: false when the statement
  // failed or the store cannot be opened.
  void deleteVisterRoomWithId(const std::string& roomId, std::function<void(bool deleted)> completed);
  void deleteAllLocalVisterHistory();

  // The rooms of a query's rows.
  static std::vector<QVRoomItem> parsingSelectedResult(DBResultSet& result);
};
