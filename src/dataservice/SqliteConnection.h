#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dataservice/DBItem.h"
#include "dataservice/DBResultSet.h"

struct sqlite3;

// A small owner of one sqlite3 connection. Not thread-safe: the store that owns it
// runs every call under its own lock.
class SqliteConnection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  // Opens (and creates) the file; false when it cannot be opened.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return db_ != nullptr; }

  // Runs one statement with its values bound; false on any failure.
  bool execute(const DBStatement& statement);
  // Runs one query and reads all of its rows; nothing when the statement fails.
  std::optional<DBResultSet> query(const DBStatement& statement);

  // The last error text, for the store's log; empty when none.
  std::string lastError() const;

  // What SQLite's own check (PRAGMA quick_check) says of the open file: sound, damaged (the
  // check found faults, or the file is no database at all), or unknown (the check could not
  // run: no file open, busy, an I/O error) with `why` telling which faults or error.
  enum class Health { kSound, kDamaged, kUnknown };
  Health checkHealth(std::string* why = nullptr);

 private:
  sqlite3* db_ = nullptr;
};
