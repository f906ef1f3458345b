#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/DBCenter.h"
#include "dataservice/GiftItem.h"

// Told when a rewrite of the catalogue succeeded (the gift resource front starts its downloads).
class GiftDataBaseInsertCompletedDelegate {
 public:
  virtual ~GiftDataBaseInsertCompletedDelegate() = default;
  virtual void giftDataBaseInsertCompleted() = 0;
};

// What the catalogue sync (the gift resource front and its update centre) hears of a rewrite, on
// the main thread: the start, where it marks itself updating, and the end, where it clears the
// mark and, only after a rewrite whose every insert succeeded, saves the catalogue's pending time
// stamp (so a failed rewrite is asked for again with the old stamp).
class GiftCatalogueSyncHook {
 public:
  virtual ~GiftCatalogueSyncHook() = default;
  virtual void giftCatalogueRewriteStarted() = 0;
  virtual void giftCatalogueRewriteEnded(bool allInserted) = 0;
};

// Posted on the main thread after every rewrite of the catalogue, whatever its result.
inline constexpr char kUpdateGiftListCompletedNotification[] = "kUpdateGiftListCompletedNotification";

// The local catalogue of gifts: the file "db_gift" with one table, GiftListTable, rewritten
// whenever the server sends a new catalogue, and looked up by base goods id by the room.
//
// Threads: every public operation is called on the main thread. Asynchronous queries and
// writes run on the global queue, each statement under the store's lock; their completions
// come back on the main thread, each with the rows of its own request. When the file cannot be
// opened a query's completion is called at once, on the caller's thread, with nothing.
// Synchronous operations take the same lock on the calling thread. Every value is bound.
class GiftDataBase : public DBCenter {
 public:
  using ListCompletion = std::function<void(std::optional<std::vector<GiftItem>>)>;
  using ItemCompletion = std::function<void(std::optional<GiftItem>)>;

  static std::shared_ptr<GiftDataBase> sharedDataBase();
  // A store of its own (tests): opened, table created.
  static std::shared_ptr<GiftDataBase> make();

  bool openDB();
  void createTable();

  // One record per category (only gift_Cid and gift_Cname meaningful), in catalogue order.
  void selectGiftCategoryNameWithcompleted(ListCompletion completed);
  void selectGiftListWithGiftCategoryID(const std::string& categoryId, ListCompletion completed);
  std::optional<std::vector<GiftItem>> selectGiftListWithGiftCategoryID(const std::string& categoryId);
  // The super gifts (GiftSuperTest.h: a decimal id and a whole number above 0), in table order.
  void selectSuperGiftListCompleted(ListCompletion completed);
  void selectAllGiftListCompleted(ListCompletion completed);
  // The whole catalogue in table order, read on this thread (the start-up check); nothing when
  // the file cannot be opened.
  std::optional<std::vector<GiftItem>> selectAllGiftList();
  // Empties the table on this thread, outside the sync (no hook, no notification): a stored
  // catalogue that fails its check at start. False when the file cannot be opened or written.
  bool dropCatalogue();
  // The first row with that base goods id, or nothing.
  void selectGiftItemWithGiftId(const std::string& baseGoodId, ItemCompletion completed);
  std::optional<GiftItem> getGiftItemWithGiftId(const std::string& baseGoodId);
  // Worker of the asynchronous queries: a fixed query text with bound values.
  void selectGiftListWithSQL(const DBStatement& query, ListCompletion completed);

  // Replaces the whole table with `gifts` in one transaction (delete, then one insert per gift in
  // list order): a failure anywhere keeps the old catalogue whole. The sync hook hears the start
  // at once; at the end, in this order: the notification kUpdateGiftListCompletedNotification,
  // the hook's end (whatever the result) and, when the transaction held, the delegate.
  // `completed` hears false only when the file cannot be opened (the hook's end then follows its
  // start at once).
  void insertGiftListDataWith(const std::vector<GiftItem>& gifts);
  void insertGiftListDataWith(const std::vector<GiftItem>& gifts, const std::function<void(bool)>& completed);

  // The two halves of a super gift's archive address, in the user defaults.
  void setSuperGiftUrl_prefix(const std::string& text);
  void setSuperGiftUrl_suffix(const std::string& text);
  // The stored text, or "(null)" when none was stored (an address is never built from that:
  // see GiftDownLoadManager).
  std::string getSuperGiftUrl_prefix() const;
  std::string getSuperGiftUrl_suffix() const;
  // Both halves were stored (an archive address can be built).
  bool hasSuperGiftUrl() const;

  void setDelegate(std::weak_ptr<GiftDataBaseInsertCompletedDelegate> delegate) { delegate_ = std::move(delegate); }
  void setSyncHook(std::weak_ptr<GiftCatalogueSyncHook> hook) { syncHook_ = std::move(hook); }

  // The gifts of a query's rows.
  static std::vector<GiftItem> parsingSelectedResult(DBResultSet& result);

 private:
  std::weak_ptr<GiftDataBaseInsertCompletedDelegate> delegate_;
  std::weak_ptr<GiftCatalogueSyncHook> syncHook_;
};
