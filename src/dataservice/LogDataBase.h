#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "dataservice/DBCenter.h"
#include "dataservice/UserActionLogItem.h"

// The usage-log rows in "db_log", table logTable.
class LogDataBase : public DBCenter {
 public:
  static std::shared_ptr<LogDataBase> sharedLogDataBase();
  // A store over the current sandbox: opened, table made, older tables completed.
  static std::shared_ptr<LogDataBase> make();

  bool openDB();
  void createTable();
  void addColumnParameter();

  // Inserts in the background; a failed insert loses that record.
  void insertLogWithLogItem(const UserActionLogItem& item);
  void insertLogDBWith(const UserActionLogItem& item, std::function<void(bool)> completed);
  // 0 when the store does not open.
  int32_t selectLogDBTableCount();
  // Up to `limit` rows in insertion order, each with its row id.
  std::vector<UserActionLogItem> selectLogDBWithLimit(int limit);
  // Deletes exactly the rows read into `items` (by row id); false at once when the store
  // does not open.
  void deleteLogDBWithLogArray(const std::vector<UserActionLogItem>& items, std::function<void(bool)> completed);

  LogDataBase() = default;
};
