#pragma once

#include <functional>
#include <memory>
#include <optional>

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
  // The remembered gift (a new item when none); nothing when the store does not open.
  std::optional<NimbleGiftItem> getLocalData();

  NimbleGiftData();
  ~NimbleGiftData() override;

 private:
  void runInOrder(DBStatement statement, std::function<void(bool)> completed);

  std::unique_ptr<platform::DispatchQueue> queue_;
};
