#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/DBCenter.h"
#include "recharge/IAPItem.h"

// The receipt table: table iapTable of "db_iap" (pId, timestamp, uId, certificate NOT NULL,
// qvCertificate NOT NULL, pType, tID; no key, a row is known by its receipt), and the
// pending orders of the purchases under way (iapPendingTable). Opening runs the layout
// upgrade: a table of the earlier layout gains pType (default "1") and tID.
//
// Statements bind their values and run on the store's background queue under its lock; every
// callback comes on the main thread. A store that cannot be opened answers false (or no
// list) at once.
class DBCenter_IAP : public DBCenter {
 public:
  using ListCompletion = std::function<void(std::optional<std::vector<IAPItem>>)>;
  using PendingCompletion = std::function<void(std::optional<IAPPendingOrder>)>;
  using PendingListCompletion = std::function<void(std::optional<std::vector<IAPPendingOrder>>)>;

  static constexpr char kDBName[] = "db_iap";

  // Opened, with its tables and the layout upgrade.
  static std::shared_ptr<DBCenter_IAP> make();

  bool openDB();
  // Stores a row unless one with the same receipt is there already (a transaction the store
  // delivers again): true when the row is stored either way.
  void insertIAPUncompletedItem(const IAPItem& item, UpdateCompletion completed);
  // Deletes the rows whose receipt equals the item's.
  void deleteIAPCompletedItem(const IAPItem& item, UpdateCompletion completed);
  // Every row, in table order.
  void localIAPUncompletedList(ListCompletion completed);
  // Whether a row holds this receipt.
  void hasItemWithCertificate(const std::string& certificate, std::function<void(bool)> completed);

  // Pending orders: one per product (a new one replaces the old), removed once the payment is
  // stored or ended unpaid.
  void savePendingOrder(const IAPPendingOrder& order, UpdateCompletion completed);
  void pendingOrderForProduct(const std::string& productId, PendingCompletion completed);
  // Every pending order, in table order.
  void pendingOrders(PendingListCompletion completed);
  void removePendingOrder(const IAPPendingOrder& order, UpdateCompletion completed);

  // The payments of rows of "iapTable", and the orders of rows of "iapPendingTable".
  static std::vector<IAPItem> parsingSelectedResult(DBResultSet& result);
  static std::vector<IAPPendingOrder> parsingPendingOrders(DBResultSet& result);

  DBCenter_IAP() = default;

 private:
  void createTables();
  void addColumnParameter();
};
