#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/ConfigurationItem.h"
#include "dataservice/DBCenter.h"

// Keeps the init configuration across runs in "db_initconf": one key row (kuvkuv =
// "kuvkuv") of InitConfigTable. The file is seeded from the application package and
// grown by a small column migration.
class ConfigurationDataBase : public DBCenter {
 public:
  // The shared store, made on first use: open, fill the migration table, migrate.
  static std::shared_ptr<ConfigurationDataBase> sharedDataBase();

  // A store over the current sandbox; sharedDataBase() is the one the client uses.
  static std::shared_ptr<ConfigurationDataBase> make();

  // Retires the older file "db_initconfig", seeds and opens "db_initconf".
  bool openDB();
  void createColumnDict();
  // Adds the columns that are missing and gives each its default in the key row.
  void addColumnParameter();
  // One "ALTER TABLE <table> ADD COLUMN <name> text" per column; "1" or "0" for each.
  std::vector<std::string> addColumnParameterWithDBName(const std::string& table,
                                                        const std::vector<std::string>& columns);
  void updateDBWithSQLString(const DBStatement& statement);
  // Saves the item into the key row; the completion gets the success on the main thread.
  void updateConfigurationDBWithItem(const ConfigurationItem& item, std::function<void(bool)> completed = {});
  // The stored configuration; nothing when the store does not open.
  std::optional<ConfigurationItem> selectConfigurationDBItem();

  const std::map<std::string, std::string>& columnDict() const { return columnDict_; }

  ConfigurationDataBase() = default;

 private:
  std::map<std::string, std::string> columnDict_;
};
