#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/DBItem.h"
#include "dataservice/DBResultSet.h"
#include "dataservice/SqliteConnection.h"
#include "platform/Mutex.h"

// The base of every local store: one SQLite file under Library/UserInfo/DBCache, one
// connection used only under the store's lock, asynchronous requests whose completions
// arrive on the main thread, and synchronous variants.
//
// Stores should be owned by a std::shared_ptr: a pending request then keeps its store
// alive. A store owned otherwise waits in its destructor for its pending requests.
class DBCenter : public std::enable_shared_from_this<DBCenter> {
 public:
  using UpdateCompletion = std::function<void(bool)>;
  // Turns a query's rows into the store's records.
  template <class Record>
  using RowParser = std::function<std::vector<Record>(DBResultSet&)>;
  // The records of a query, or nothing when the SQL text was empty.
  template <class Record>
  using SelectCompletion = std::function<void(std::optional<std::vector<Record>>)>;

  DBCenter();
  virtual ~DBCenter();
  DBCenter(const DBCenter&) = delete;
  DBCenter& operator=(const DBCenter&) = delete;

  // Now as seconds since 1970 with six decimals and a "." in any locale: the text tables that
  // order rows by time store (and sort) it as it stands.
  static std::string timestampText();

  // Library/UserInfo/DBCache, created with its parents when missing.
  std::string basePath() const;
  std::string localDBPath(const std::string& name) const;
  // Seeds the store's file from a packaged file; never overwrites an existing file.
  void copyDataBaseFromPath(const std::string& sourcePath, const std::string& dbName);

  // Opens the file named by the item's dbName unless already open; a store stays bound
  // to the first file it opened. A file that fails SQLite's check is moved aside (see
  // setAsideIfDamaged) and a fresh one is opened in its place.
  bool openDB(const DBItem& item);
  // When the file `dbName` exists and is damaged (SQLite's quick_check fails, or it is no
  // database; with `emptyIsDamaged`, also when it has no bytes) it is renamed
  // "<dbName>.corrupt-<seconds since 1970>", its journals with it, and the log says so. The
  // store's data is lost either way; the renamed file is kept for whoever wants to look.
  // True when a file was moved.
  bool setAsideIfDamaged(const std::string& dbName, bool emptyIsDamaged = false);
  // Runs one schema statement synchronously; the outcome is not reported.
  void createTableWithSQLStr(const DBStatement& statement);
  void closeDB();

  void updateDBWithItem(const DBItem& item, UpdateCompletion completed = {});
  // The item's statements (its batch, else its one statement) as one transaction: all of them
  // or none. The completion hears true only when every statement and the commit succeeded; on
  // false the file is as it was before.
  void updateDBInTransactionWithItem(const DBItem& item, UpdateCompletion completed = {});
  // The query runs on the store's queue, where `parse` reads its rows under the lock; the
  // records reach `completed` on the main thread.
  template <class Record>
  void asynchronousSelectDBDataWithItem(const DBItem& item, RowParser<Record> parse,
                                        SelectCompletion<Record> completed = {}) {
    selectOnQueue(
        item, [parse = std::move(parse), completed = std::move(completed)](DBResultSet* rows) -> std::function<void()> {
          std::optional<std::vector<Record>> records;
          if (rows) records = parse(*rows);
          return [completed, records = std::move(records)]() mutable {
            if (completed) completed(std::move(records));
          };
        });
  }
  std::optional<DBResultSet> selectSynchronousDBDataWithItem(const DBItem& item);
  bool updateSynchronousDBDataWithItem(const DBItem& item);

  bool isOpen() const { return isOpen_.load(); }
  void setIsOpen(bool open) { isOpen_.store(open); }
  std::string currentDBName() const;
  platform::Mutex& dbLock() const RETURN_CAPABILITY(dbLock_) { return dbLock_; }

 protected:
  // Runs one statement under the lock; the building block of every update path.
  bool runLocked(const DBStatement& statement);
  // Runs the statements as one transaction under the lock: all of them or none.
  bool runTransactionLocked(const std::vector<DBStatement>& statements);

 private:
  // Runs the item's query on the store's queue and hands its rows (null when the SQL text is
  // empty) to `answer` there, under the lock; what `answer` returns then runs on the main thread.
  void selectOnQueue(const DBItem& item, std::function<std::function<void()>(DBResultSet* rows)> answer);
  void beginPending();
  void endPending();

  // Why the file at `path` did not open as a database.
  std::string unopenableReason(const std::string& path) REQUIRES(dbLock_);

  mutable platform::Mutex dbLock_;
  SqliteConnection localDataBase_ GUARDED_BY(dbLock_);
  // The store could not be opened and the log said so.
  bool saidUnopenable_ GUARDED_BY(dbLock_) = false;
  std::atomic<bool> isOpen_{false};
  std::string currentDBName_ GUARDED_BY(dbLock_);

  platform::Mutex pendingMutex_;
  std::condition_variable pendingCv_;
  int pending_ GUARDED_BY(pendingMutex_) = 0;
};
