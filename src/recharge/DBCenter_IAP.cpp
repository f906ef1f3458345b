/*
 * Keeps receipts and pending orders in two tables of one database. Each operation first makes sure
 * the database is open, then builds a DBItem and passes it to the inherited update or select call.
 * Selected rows become structs in the two parsing functions before they reach the caller's
 * callback. If opening fails, no statement is issued and the callback gets a failure value
 * instead.
 */
#include "recharge/DBCenter_IAP.h"

#include "dataservice/Dispatch.h"

namespace {

// Each column read as text; an absent value reads "".
std::string column(const DBResultSet& rows, const char* name) { return rows.stringForColumn(name).value_or(""); }

// Hands the callback and its answer to the main thread together, so neither depends on the
// caller's locals; an empty callback is dropped.
template <typename Completion, typename Value>
void answerAtOnce(Completion completed, Value value) {
  if (completed) Dispatch::toMain([completed = std::move(completed), value = std::move(value)] { completed(value); });
}

}  // namespace

std::shared_ptr<DBCenter_IAP> DBCenter_IAP::make() {
  auto store = std::make_shared<DBCenter_IAP>();
  if (store->openDB()) {
    // The tables must exist before the column upgrade, whose ALTER statements need iapTable.
    store->createTables();
    store->addColumnParameter();
  }
  // Returned even when opening failed, so the pointer is never null; each operation calls openDB
  // again.
  return store;
}

bool DBCenter_IAP::openDB() {
  if (isOpen()) return true;
  DBItem item;
  item.dbName = kDBName;
  // The result is recorded, so a success makes later calls return early and a failure lets the
  // next call try again.
  setIsOpen(DBCenter::openDB(item));
  return isOpen();
}

void DBCenter_IAP::createTables() {
  createTableWithSQLStr(
      "CREATE TABLE IF NOT EXISTS iapTable(pId text,timestamp timestamp,uId text,certificate text NOT NULL,"
      "qvCertificate text NOT NULL,pType text,tID text)");
  createTableWithSQLStr(
      "CREATE TABLE IF NOT EXISTS iapPendingTable(pId text NOT NULL,qvCertificate text NOT NULL,pType text,"
      "uId text)");
}

void DBCenter_IAP::addColumnParameter() {
  // On a table that has the column already the statement fails, and that is all.
  createTableWithSQLStr("ALTER TABLE iapTable ADD COLUMN pType text DEFAULT '1'");
  // No default here: rows from before the upgrade hold NULL, which column() reads as "".
  createTableWithSQLStr("ALTER TABLE iapTable ADD COLUMN tID text");
}

void DBCenter_IAP::insertIAPUncompletedItem(const IAPItem& item, UpdateCompletion completed) {
  if (!openDB()) return answerAtOnce(std::move(completed), false);
  DBItem request;
  // The duplicate check and the insert are one statement, so no other write can fall between them.
  // The certificate is bound twice, as the fourth column value and as the eighth parameter for the
  // check. A duplicate inserts zero rows, which is not an SQL error.
  request.sqlString = DBStatement(
      "INSERT INTO iapTable (pId,timestamp,uId,certificate,qvCertificate,pType,tID) SELECT ?,?,?,?,?,?,? "
      "WHERE NOT EXISTS (SELECT 1 FROM iapTable WHERE certificate=?)",
      {item.iap_productId, item.iap_timestamp, item.iap_userId, item.iap_certificate, item.iap_qvCertificate,
       item.iap_productType, item.iap_transId, item.iap_certificate});
  updateDBWithItem(request, std::move(completed));
}

void DBCenter_IAP::deleteIAPCompletedItem(const IAPItem& item, UpdateCompletion completed) {
  if (!openDB()) return answerAtOnce(std::move(completed), false);
  DBItem request;
  request.sqlString = DBStatement("DELETE FROM iapTable WHERE certificate=?", {item.iap_certificate});
  updateDBWithItem(request, std::move(completed));
}

void DBCenter_IAP::localIAPUncompletedList(ListCompletion completed) {
  // An absent list means the store could not be opened; an empty list means the table has no rows.
  if (!openDB()) return answerAtOnce(std::move(completed), std::optional<std::vector<IAPItem>>());
  DBItem query;
  query.sqlString = "SELECT * FROM iapTable";
  asynchronousSelectDBDataWithItem<IAPItem>(query, &DBCenter_IAP::parsingSelectedResult, std::move(completed));
}

void DBCenter_IAP::hasItemWithCertificate(const std::string& certificate, std::function<void(bool)> completed) {
  if (!openDB()) return answerAtOnce(std::move(completed), false);
  DBItem query;
  query.sqlString = DBStatement("SELECT * FROM iapTable WHERE certificate=?", {certificate});
  asynchronousSelectDBDataWithItem<IAPItem>(
      query, &DBCenter_IAP::parsingSelectedResult,
      [completed = std::move(completed)](std::optional<std::vector<IAPItem>> rows) {
        // False covers both "no such row" and "the rows could not be read"; the caller cannot tell
        // them apart. The callback is tested here because this wrapper itself is never empty.
        if (completed) completed(rows && !rows->empty());
      });
}

// The table has no unique key, so deleting before inserting is what keeps one row per product.
// Saving order A and then order B for the same product leaves only B; in the reverse order the
// delete would remove the new row too.
void DBCenter_IAP::savePendingOrder(const IAPPendingOrder& order, UpdateCompletion completed) {
  if (!openDB()) return answerAtOnce(std::move(completed), false);
  DBItem request;
  // Two statements of one request run in order on the store's queue.
  request.sqlStringArray =
      std::vector<DBStatement>{DBStatement("DELETE FROM iapPendingTable WHERE pId=?", {order.productId}),
                               DBStatement("INSERT INTO iapPendingTable (pId,qvCertificate,pType,uId) VALUES (?,?,?,?)",
                                           {order.productId, order.orderNo, order.productType, order.userId})};
  updateDBWithItem(request, std::move(completed));
}

void DBCenter_IAP::pendingOrderForProduct(const std::string& productId, PendingCompletion completed) {
  if (!openDB()) return answerAtOnce(std::move(completed), std::optional<IAPPendingOrder>());
  DBItem query;
  query.sqlString = DBStatement("SELECT * FROM iapPendingTable WHERE pId=?", {productId});
  asynchronousSelectDBDataWithItem<IAPPendingOrder>(
      query, &DBCenter_IAP::parsingPendingOrders,
      [completed = std::move(completed)](std::optional<std::vector<IAPPendingOrder>> orders) {
        if (!completed) return;
        std::optional<IAPPendingOrder> found;
        // Should several rows match, the last one read wins. No match and a failed read both give
        // an empty optional.
        if (orders && !orders->empty()) found = orders->back();
        completed(found);
      });
}

void DBCenter_IAP::pendingOrders(PendingListCompletion completed) {
  if (!openDB()) return answerAtOnce(std::move(completed), std::optional<std::vector<IAPPendingOrder>>());
  DBItem query;
  query.sqlString = "SELECT * FROM iapPendingTable";
  asynchronousSelectDBDataWithItem<IAPPendingOrder>(query, &DBCenter_IAP::parsingPendingOrders, std::move(completed));
}

void DBCenter_IAP::removePendingOrder(const IAPPendingOrder& order, UpdateCompletion completed) {
  if (!openDB()) return answerAtOnce(std::move(completed), false);
  // By product and order: a later order of the same product keeps its row.
  DBItem request;
  // If A was replaced by B for the same product, a late removal of A matches nothing and B stays.
  request.sqlString =
      DBStatement("DELETE FROM iapPendingTable WHERE pId=? AND qvCertificate=?", {order.productId, order.orderNo});
  updateDBWithItem(request, std::move(completed));
}

std::vector<IAPItem> DBCenter_IAP::parsingSelectedResult(DBResultSet& rows) {
  std::vector<IAPItem> list;
  // next() comes before the first read because it moves onto a row. Columns are read by name, so
  // those appended by the upgrade may stand anywhere in the table.
  while (rows.next()) {
    IAPItem item;
    item.iap_certificate = column(rows, "certificate");
    item.iap_qvCertificate = column(rows, "qvCertificate");
    item.iap_timestamp = column(rows, "timestamp");
    item.iap_userId = column(rows, "uId");
    item.iap_productId = column(rows, "pId");
    item.iap_productType = column(rows, "pType");
    item.iap_transId = column(rows, "tID");
    list.push_back(std::move(item));
  }
  return list;
}

std::vector<IAPPendingOrder> DBCenter_IAP::parsingPendingOrders(DBResultSet& rows) {
  std::vector<IAPPendingOrder> list;
  while (rows.next()) {
    // The values are positional and must follow the member order of IAPPendingOrder; the order
    // number is stored in the qvCertificate column.
    list.push_back(IAPPendingOrder{column(rows, "pId"), column(rows, "qvCertificate"), column(rows, "pType"),
                                   column(rows, "uId")});
  }
  return list;
}
