/*
 * Keeps the gift catalogue in one database table and reads it back as GiftItem values. The
 * asynchronous queries go through selectGiftListWithSQL, which opens the file and has
 * parsingSelectedResult turn the rows into gifts; the synchronous ones open, query and parse on
 * the calling thread. A rewrite replaces all rows in one transaction, with the sync hook told of
 * its start and end and the delegate of its success. Row ids follow the order of the inserted
 * list, and the queries sort by them. The two address halves live in the user defaults, outside
 * the table.
 */
#include "gifts/GiftDataBase.h"

#include <algorithm>

#include "dataservice/Dispatch.h"
#include "gifts/GiftSuperTest.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

namespace {

constexpr char kDBName[] = "db_gift";
constexpr char kPrefixKey[] = "superGiftUrl_prefix";
constexpr char kSuffixKey[] = "superGiftUrl_suffix";
constexpr char kSelectAll[] = "SELECT * FROM GiftListTable";

// A missing field goes in as monostate, not as an empty text. The difference is lost on the way
// back, where columnText reads a NULL as empty.
DBValue bind(const std::optional<std::string>& value) { return value ? DBValue(*value) : DBValue(std::monostate{}); }

// A column's text as the catalogue reads it: a NULL or missing column reads as empty (never as a
// "(null)" text that could end up in an address or a name).
std::string columnText(const DBResultSet& rows, const char* column) {
  return rows.stringForColumn(column).value_or("");
}

// Every field set here holds a value afterwards, so readers must test for empty text, not for a
// missing one. The category query selects only cID and cName, and the other fields then read as
// empty.
GiftItem giftFromRow(const DBResultSet& rows) {
  GiftItem gift;
  gift.gift_Cid = columnText(rows, "cID");
  gift.gift_Cname = columnText(rows, "cName");
  gift.gift_baseGoodId = columnText(rows, "baseGoodId");
  gift.gift_goodId = columnText(rows, "goodId");
  gift.gift_Name = columnText(rows, "name");
  gift.gift_Desc = columnText(rows, "gDesc");
  gift.gift_Pack = columnText(rows, "pack");
  gift.gift_Price = columnText(rows, "price");
  gift.gift_Unit = columnText(rows, "unit");
  gift.gift_isSuper = columnText(rows, "isSuper");
  gift.gift_Icon = columnText(rows, "icon");
  return gift;
}

}  // namespace

// The store has to be owned by a shared_ptr, because insertGiftListDataWith calls
// shared_from_this. The file is opened first, as the table is created in it.
std::shared_ptr<GiftDataBase> GiftDataBase::make() {
  auto store = std::make_shared<GiftDataBase>();
  store->openDB();
  store->createTable();
  return store;
}

std::shared_ptr<GiftDataBase> GiftDataBase::sharedDataBase() {
  static const std::shared_ptr<GiftDataBase> instance = make();
  return instance;
}

bool GiftDataBase::openDB() {
  if (isOpen()) return true;
  DBItem item;
  item.dbName = kDBName;
  return DBCenter::openDB(item);
}

// The inserts leave id out, so the database numbers the rows upward in list order, and ORDER BY id
// gives that order back. A NULL cID or baseGoodId breaks NOT NULL and fails its insert, and with
// it the whole rewrite.
void GiftDataBase::createTable() {
  createTableWithSQLStr(
      "CREATE TABLE IF NOT EXISTS GiftListTable(id INTEGER PRIMARY KEY, cID text NOT NULL, baseGoodId text NOT NULL, "
      "cName text, goodId text, name text, gDesc text, pack text, price text, unit text, isSuper text, icon text)");
}

std::vector<GiftItem> GiftDataBase::parsingSelectedResult(DBResultSet& result) {
  std::vector<GiftItem> gifts;
  while (result.next()) gifts.push_back(giftFromRow(result));
  return gifts;
}

// When the file cannot be opened, the completion runs before this returns, so a caller must have
// its own state ready beforehand.
void GiftDataBase::selectGiftListWithSQL(const DBStatement& query, ListCompletion completed) {
  if (!openDB()) {
    if (completed) completed(std::nullopt);
    return;
  }
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = query;
  asynchronousSelectDBDataWithItem<GiftItem>(item, &GiftDataBase::parsingSelectedResult, std::move(completed));
}

// Rows 1 to 3 in categories B, A, B give B (lowest id 1), then A (2). A category stored under two
// names gives two records.
void GiftDataBase::selectGiftCategoryNameWithcompleted(ListCompletion completed) {
  // The first row of each category gives its place in the catalogue.
  selectGiftListWithSQL("SELECT cID, cName FROM GiftListTable GROUP BY cID, cName ORDER BY MIN(id)",
                        std::move(completed));
}

void GiftDataBase::selectGiftListWithGiftCategoryID(const std::string& categoryId, ListCompletion completed) {
  selectGiftListWithSQL(DBStatement("SELECT * FROM GiftListTable WHERE cID = ? ORDER BY id", {categoryId}),
                        std::move(completed));
}

std::optional<std::vector<GiftItem>> GiftDataBase::selectGiftListWithGiftCategoryID(const std::string& categoryId) {
  if (!openDB()) return std::nullopt;
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = DBStatement("SELECT * FROM GiftListTable WHERE cID = ? ORDER BY id", {categoryId});
  auto rows = selectSynchronousDBDataWithItem(item);
  std::vector<GiftItem> gifts;
  // A failed query gives an empty list here, so nullopt means only that the file could not be
  // opened; selectAllGiftList answers nullopt for both.
  if (!rows) return gifts;
  while (rows->next()) gifts.push_back(giftFromRow(*rows));
  rows->close();
  return gifts;
}

void GiftDataBase::selectSuperGiftListCompleted(ListCompletion completed) {
  // The super test is one rule in code (GiftSuperTest.h), not a text comparison in SQL.
  selectGiftListWithSQL(std::string(kSelectAll) + " ORDER BY id",
                        [completed = std::move(completed)](std::optional<std::vector<GiftItem>> gifts) {
                          // The wrapping lambda is itself never empty, so a missing completion has
                          // to be caught inside it.
                          if (!completed) return;
                          if (gifts) std::erase_if(*gifts, [](const GiftItem& g) { return !isSuperGift(g); });
                          completed(std::move(gifts));
                        });
}

void GiftDataBase::selectAllGiftListCompleted(ListCompletion completed) {
  selectGiftListWithSQL(std::string(kSelectAll) + " ORDER BY id", std::move(completed));
}

std::optional<std::vector<GiftItem>> GiftDataBase::selectAllGiftList() {
  if (!openDB()) return std::nullopt;
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = DBStatement(std::string(kSelectAll) + " ORDER BY id");
  auto rows = selectSynchronousDBDataWithItem(item);
  if (!rows) return std::nullopt;
  auto gifts = parsingSelectedResult(*rows);
  rows->close();
  return gifts;
}

// Deletes the rows but keeps the table, so a later rewrite can insert without creating it again.
bool GiftDataBase::dropCatalogue() {
  if (!openDB()) return false;
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = DBStatement("DELETE FROM GiftListTable");
  return updateSynchronousDBDataWithItem(item);
}

// When a gift stands in several categories, the row with the lowest id is taken. A failed query
// and an unknown id both reach the caller as nothing.
void GiftDataBase::selectGiftItemWithGiftId(const std::string& baseGoodId, ItemCompletion completed) {
  selectGiftListWithSQL(
      DBStatement("SELECT * FROM GiftListTable WHERE baseGoodId = ? ORDER BY id LIMIT 1", {baseGoodId}),
      [completed = std::move(completed)](std::optional<std::vector<GiftItem>> gifts) {
        if (!completed) return;
        if (!gifts || gifts->empty()) return completed(std::nullopt);
        completed(std::move(gifts->front()));
      });
}

std::optional<GiftItem> GiftDataBase::getGiftItemWithGiftId(const std::string& baseGoodId) {
  if (!openDB()) return std::nullopt;
  DBItem item;
  item.dbName = kDBName;
  item.sqlString = DBStatement("SELECT * FROM GiftListTable WHERE baseGoodId = ? ORDER BY id LIMIT 1", {baseGoodId});
  auto rows = selectSynchronousDBDataWithItem(item);
  if (!rows || !rows->next()) return std::nullopt;
  GiftItem gift = giftFromRow(*rows);
  rows->close();
  return gift;
}

void GiftDataBase::insertGiftListDataWith(const std::vector<GiftItem>& gifts) { insertGiftListDataWith(gifts, {}); }

void GiftDataBase::insertGiftListDataWith(const std::vector<GiftItem>& gifts,
                                          const std::function<void(bool)>& completed) {
  // Told before the opening is tried, so the end sent on the failed path below always has its
  // start.
  if (auto hook = syncHook_.lock()) hook->giftCatalogueRewriteStarted();
  if (!openDB()) {
    if (completed) completed(false);
    if (auto hook = syncHook_.lock()) hook->giftCatalogueRewriteEnded(false);
    return;
  }
  // The delete and every insert are one transaction: a failed insert leaves the old catalogue.
  DBItem rewrite;
  rewrite.dbName = kDBName;
  rewrite.sqlStringArray.emplace();
  // The delete must come first, or it would take the new rows too. Three gifts make four
  // statements; an empty list leaves the delete alone and so empties the table.
  rewrite.sqlStringArray->push_back(DBStatement("DELETE FROM GiftListTable"));
  for (const auto& gift : gifts) {
    rewrite.sqlStringArray->push_back(DBStatement(
        "INSERT INTO GiftListTable (cID, cName, baseGoodId, goodId, name, gDesc, pack, price, unit, isSuper, icon) "
        "VALUES (?,?,?,?,?,?,?,?,?,?,?)",
        {bind(gift.gift_Cid), bind(gift.gift_Cname), bind(gift.gift_baseGoodId), bind(gift.gift_goodId),
         bind(gift.gift_Name), bind(gift.gift_Desc), bind(gift.gift_Pack), bind(gift.gift_Price), bind(gift.gift_Unit),
         bind(gift.gift_isSuper), bind(gift.gift_Icon)}));
  }
  // Captured by the callback, which keeps the store alive until the transaction has reported.
  auto self = std::static_pointer_cast<GiftDataBase>(shared_from_this());
  updateDBInTransactionWithItem(rewrite, [self](bool rewritten) {
    platform::NotificationCenter::defaultCenter().post(kUpdateGiftListCompletedNotification);
    // The hook goes before the delegate, so the sync has heard the end by the time the delegate
    // acts on the new catalogue. Both are held weakly and passed over once their owners are gone.
    if (auto hook = self->syncHook_.lock()) hook->giftCatalogueRewriteEnded(rewritten);
    if (!rewritten) return;
    if (auto delegate = self->delegate_.lock()) delegate->giftDataBaseInsertCompleted();
  });
}

void GiftDataBase::setSuperGiftUrl_prefix(const std::string& text) {
  platform::UserDefaults::standard().setString(kPrefixKey, text);
}
void GiftDataBase::setSuperGiftUrl_suffix(const std::string& text) {
  platform::UserDefaults::standard().setString(kSuffixKey, text);
}

// The key decides, not the text: a stored empty prefix comes back empty.
std::string GiftDataBase::getSuperGiftUrl_prefix() const {
  auto& defaults = platform::UserDefaults::standard();
  return defaults.hasKey(kPrefixKey) ? defaults.stringForKey(kPrefixKey) : "(null)";
}

std::string GiftDataBase::getSuperGiftUrl_suffix() const {
  auto& defaults = platform::UserDefaults::standard();
  return defaults.hasKey(kSuffixKey) ? defaults.stringForKey(kSuffixKey) : "(null)";
}

// Only the prefix must hold text: a stored but empty suffix still counts, while an empty prefix
// answers false.
bool GiftDataBase::hasSuperGiftUrl() const {
  auto& defaults = platform::UserDefaults::standard();
  return defaults.hasKey(kPrefixKey) && defaults.hasKey(kSuffixKey) && !defaults.stringForKey(kPrefixKey).empty();
}
