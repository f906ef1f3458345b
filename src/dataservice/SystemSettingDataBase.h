#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/DBCenter.h"
#include "dataservice/PushSettingItem.h"

// Keeps the user's push rule on the device in "db_systemSetting" (table
// systemSettingTable, no key: every insert adds a row; reads take the last row).
class SystemSettingDataBase : public DBCenter {
 public:
  static std::shared_ptr<SystemSettingDataBase> sharedDataBase();
  // A store over the current sandbox, opened and with its table.
  static std::shared_ptr<SystemSettingDataBase> make();

  bool openDB();
  void createTable();
  // Nothing happens (the completion is not called) when the store does not open.
  void insertPushSettingWithItem(const PushSettingItem& item, const std::string& kuvkuvID,
                                 std::function<void(bool)> completed);
  // Sets the six settings of every stored row; false at once when the store does not open.
  void updatePushSettingDBWithItem(const PushSettingItem& item, const std::string& kuvkuvID,
                                   std::function<void(bool)> completed);
  // The stored rule (six empty settings when none); nothing when the store does not open.
  std::optional<PushSettingItem> selectPushSettingDBItem();

  SystemSettingDataBase() = default;
};
