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

 private:
  sqlite3* db_ = nullptr;
};
