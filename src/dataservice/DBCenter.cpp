/*
 * Keeps one store's SQLite file and runs its statements through a single connection. openDB first
 * moves a damaged file out of the way, then binds the connection to the file. Statements and
 * queries then take dbLock_, either on the caller's thread or in a background task whose outcome
 * is posted to the main thread. Asynchronous requests are also counted in pending_ under a mutex
 * of its own, and the destructor waits for that count to reach zero before it closes the
 * connection.
 */
#include "dataservice/DBCenter.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "dataservice/Dispatch.h"
#include "foundation/CLocaleNumbers.h"
#include "foundation/KuvApplication.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"

namespace fs = std::filesystem;

DBCenter::DBCenter() = default;

DBCenter::~DBCenter() {
  platform::MutexLock lock(pendingMutex_);
  // Background tasks use this object, so it must outlive them. Completions already posted to the
  // main thread are not waited for; they carry their own data and don't touch the store.
  lock.wait(pendingCv_, [this]() REQUIRES(pendingMutex_) { return pending_ == 0; });
  lock.unlock();
  closeDB();
}

std::string DBCenter::basePath() const {
  const fs::path path = fs::path(KuvApplication::userInfoPath()) / "DBCache";
  std::error_code ec;
  if (!fs::is_directory(path, ec)) {
    // symlink_status looks at the name itself, so even a dangling link is found and removed; it
    // would otherwise block the creation of the folder.
    if (fs::exists(fs::symlink_status(path, ec))) fs::remove(path, ec);
    platform::AppFolders::createPrivateDirectories(path, ec);
  }
  return path.string();
}

std::string DBCenter::localDBPath(const std::string& name) const { return basePath() + "/" + name; }

void DBCenter::copyDataBaseFromPath(const std::string& sourcePath, const std::string& dbName) {
  const std::string target = localDBPath(dbName);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(target, ec))) return;
  std::string bytes;
  if (std::ifstream in(sourcePath, std::ios::binary); in) {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // An unreadable seed still leaves a file, which opens as an empty database. Private to
  // the user, as every file of the sandbox.
  platform::AtomicFile::write(target, bytes, 0600);
}

// Takes no lock itself, which lets openDB call it while holding dbLock_. It has to run before the
// store's own connection opens the file, because the file may be renamed here.
bool DBCenter::setAsideIfDamaged(const std::string& dbName, bool emptyIsDamaged) {
  if (dbName.empty()) return false;
  const fs::path file = localDBPath(dbName);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return false;
  std::string why;
  // SQLite accepts a file without bytes as an empty database, so the health check could not tell;
  // the caller's flag decides instead.
  if (fs::file_size(file, ec) == 0 && !ec) {
    if (!emptyIsDamaged) return false;
    why = "empty file";
  } else {
    SqliteConnection probe;
    // Only a definite verdict of damage moves the file. One that merely fails to open stays where
    // it is.
    if (!probe.open(file.string()) || probe.checkHealth(&why) != SqliteConnection::Health::kDamaged) return false;
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  fs::path aside = file;
  aside += ".corrupt-" + std::to_string(seconds);
  // A rename can replace an existing file, so a free name is sought first: ".corrupt-S", then
  // ".corrupt-S-2", then ".corrupt-S-3", where S is the seconds.
  for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
    aside = file;
    aside += ".corrupt-" + std::to_string(seconds) + "-" + std::to_string(n);
  }
  fs::rename(file, aside, ec);
  if (ec) {
    platform::Log::error("database %s is damaged (%s) and could not be moved aside", dbName.c_str(), why.c_str());
    return false;
  }
  // A journal left by the damaged file would be played into the fresh one.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    fs::path journal = file;
    journal += suffix;
    fs::path journalAside = aside;
    journalAside += suffix;
    // The suffix follows the new name, as in "x.corrupt-S-wal", which is where SQLite looks for it
    // when the renamed file is opened.
    if (fs::exists(fs::symlink_status(journal, ec))) fs::rename(journal, journalAside, ec);
  }
  // Said without --verbose: what the store held is gone from this run on.
  platform::Log::error("database %s is damaged (%s): moved aside to %s, a fresh one is created", dbName.c_str(),
                       why.c_str(), aside.filename().c_str());
  return true;
}

std::string DBCenter::unopenableReason(const std::string& path) {
  std::error_code ec;
  const auto status = fs::symlink_status(path, ec);
  if (fs::is_directory(status)) return "a folder is in its place";
  if (fs::exists(status) && !fs::is_regular_file(status)) return "something other than a file is in its place";
  const std::string error = localDataBase_.lastError();
  return error.empty() ? std::string("the database refused it") : error;
}

bool DBCenter::openDB(const DBItem& item) {
  platform::MutexLock lock(dbLock_);
  if (isOpen_) return true;
  setAsideIfDamaged(item.dbName);
  // Set before the attempt, so currentDBName() names this file even when opening fails.
  currentDBName_ = item.dbName;
  const std::string path = localDBPath(item.dbName);
  // An empty name would make the path the folder itself, so it is ruled out before open is called.
  // It also leaves no reason to log below.
  isOpen_ = !item.dbName.empty() && localDataBase_.open(path);
  if (!isOpen_) {
    // The reason is read from the connection's last error, hence before close().
    const std::string why = item.dbName.empty() ? std::string() : unopenableReason(path);
    localDataBase_.close();
    // Every use of the store tries again; the reason is said once.
    if (!why.empty() && !saidUnopenable_) {
      saidUnopenable_ = true;
      platform::Log::error("database %s cannot be opened (%s): nothing is kept in it this run", item.dbName.c_str(),
                           why.c_str());
    }
  }
  return isOpen_;
}

void DBCenter::createTableWithSQLStr(const DBStatement& statement) { runLocked(statement); }

void DBCenter::closeDB() {
  platform::MutexLock lock(dbLock_);
  localDataBase_.close();
  isOpen_ = false;
}

std::string DBCenter::currentDBName() const {
  platform::MutexLock lock(dbLock_);
  return currentDBName_;
}

// The lock covers one statement only; other threads' statements may run between two calls. Work
// that must stay together goes through runTransactionLocked.
bool DBCenter::runLocked(const DBStatement& statement) {
  platform::MutexLock lock(dbLock_);
  return localDataBase_.execute(statement);
}

void DBCenter::beginPending() {
  platform::MutexLock lock(pendingMutex_);
  ++pending_;
}

void DBCenter::endPending() {
  platform::MutexLock lock(pendingMutex_);
  // Notifying under the mutex keeps the condition variable alive for the call: the waiting
  // destructor cannot go on until the mutex is released.
  if (--pending_ == 0) pendingCv_.notify_all();
}

void DBCenter::updateDBWithItem(const DBItem& item, UpdateCompletion completed) {
  // Counted on the calling thread before the task is handed over, so a destructor that starts
  // right afterwards already sees it.
  beginPending();
  // keep is null when no shared_ptr owns the store; then only the pending count holds the
  // destructor back.
  Dispatch::toBackground([this, keep = weak_from_this().lock(), item, completed = std::move(completed)]() mutable {
    bool result = false;
    // If the second of three statements fails, the first and third still take effect and the
    // completion hears false. An empty batch gives true, an item with neither batch nor text
    // false.
    if (item.sqlStringArray) {
      // No transaction: each statement stands on its own, and a failure does not stop the rest.
      result = true;
      for (const auto& statement : *item.sqlStringArray) {
        if (!runLocked(statement)) result = false;
      }
    } else if (!item.sqlString.empty()) {
      result = runLocked(item.sqlString);
    }
    if (completed) Dispatch::toMain([completed = std::move(completed), result] { completed(result); });
    endPending();
  });
}

bool DBCenter::runTransactionLocked(const std::vector<DBStatement>& statements) {
  // One hold of the lock: no other statement of the store runs inside the transaction.
  platform::MutexLock lock(dbLock_);
  // IMMEDIATE takes SQLite's write lock at once, so a competing writer makes the transaction fail
  // here, before any statement has run.
  if (!localDataBase_.execute(DBStatement("BEGIN IMMEDIATE"))) return false;
  bool result = true;
  for (const auto& statement : statements) {
    if (!localDataBase_.execute(statement)) {
      result = false;
      break;
    }
  }
  if (result) result = localDataBase_.execute(DBStatement("COMMIT"));
  // Also needed after a failed COMMIT, which can leave the transaction open; the next BEGIN on
  // this connection would then be refused.
  if (!result) localDataBase_.execute(DBStatement("ROLLBACK"));
  return result;
}

void DBCenter::updateDBInTransactionWithItem(const DBItem& item, UpdateCompletion completed) {
  beginPending();
  Dispatch::toBackground([this, keep = weak_from_this().lock(), item, completed = std::move(completed)]() mutable {
    std::vector<DBStatement> statements;
    if (item.sqlStringArray) {
      statements = *item.sqlStringArray;
    } else if (!item.sqlString.empty()) {
      statements.push_back(item.sqlString);
    }
    // With no statements this still runs BEGIN and COMMIT and reports their success, whereas
    // updateDBWithItem answers false for an item without any SQL.
    const bool result = runTransactionLocked(statements);
    if (completed) Dispatch::toMain([completed = std::move(completed), result] { completed(result); });
    endPending();
  });
}

void DBCenter::selectOnQueue(const DBItem& item, std::function<std::function<void()>(DBResultSet* rows)> answer) {
  beginPending();
  Dispatch::toBackground([this, keep = weak_from_this().lock(), item, answer = std::move(answer)] {
    std::function<void()> onMain;
    if (item.sqlString.empty()) {
      onMain = answer(nullptr);
    } else {
      platform::MutexLock lock(dbLock_);
      // A failed query becomes an empty result set, so the callback gets a null pointer only for
      // an empty SQL text.
      DBResultSet rows = localDataBase_.query(item.sqlString).value_or(DBResultSet());
      onMain = answer(&rows);
      // The rows are closed while the lock is still held, since they read from the shared
      // connection. The block then ends, so the lock is free before anything is posted to the main
      // thread.
      rows.close();
    }
    Dispatch::toMain(std::move(onMain));
    endPending();
  });
}

std::optional<DBResultSet> DBCenter::selectSynchronousDBDataWithItem(const DBItem& item) {
  if (item.sqlString.empty()) return std::nullopt;
  platform::MutexLock lock(dbLock_);
  return localDataBase_.query(item.sqlString).value_or(DBResultSet());  // a failed query has no rows
}

bool DBCenter::updateSynchronousDBDataWithItem(const DBItem& item) {
  // Only sqlString counts here; an item that carries just a batch answers false.
  if (item.sqlString.empty()) return false;
  return runLocked(item.sqlString);
}

std::string DBCenter::timestampText() {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // 1700000000123456 microseconds become "1700000000.123456". The fixed number of decimals makes
  // text order equal time order as long as the whole seconds have the same number of digits.
  return clocale::fixed(static_cast<double>(micros) / 1e6, 6);
}
