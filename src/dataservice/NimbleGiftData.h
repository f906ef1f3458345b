#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "dataservice/DBCenter.h"
#include "dataservice/NimbleGiftItem.h"
#include "platform/DispatchQueue.h"

// Remembers the one-tap gift in "kNimbleGift_DB_Name". Unlike other stores, its
// asynchronous requests run one at a time in the order they were issued, so that a
// replacement (delete all, then insert) always leaves exactly the new row.
class NimbleGiftData : public DBCenter {
 public:
  static std::shared_ptr<NimbleGiftData> shareGiftData();
  static std::shared_ptr<NimbleGiftData> make();

  bool openDB();
  void createTable();
  // Neither runs nor calls its completion when the store does not open.
  void addTableLineWithItem(const NimbleGiftItem& item, std::function<void(bool)> completed);
  void deleteTableLineAfterCompleted(std::function<void(bool)> completed);
  // Every row deleted and the item added, as one transaction (in order with the other requests):
  // the store holds the new gift, or on failure still the old one.
  void replaceWithItem(const NimbleGiftItem& item, std::function<void(bool)> completed);
  // The remembered gift (a new item when none); nothing when the store does not open.
  std::optional<NimbleGiftItem> getLocalData();

  NimbleGiftData();
  ~NimbleGiftData() override;

 private:
  // One statement alone, several as one transaction; in the order issued.
  void runInOrder(std::vector<DBStatement> statements, std::function<void(bool)> completed);
  static DBStatement insertStatement(const NimbleGiftItem& item);

  std::unique_ptr<platform::DispatchQueue> queue_;
};
