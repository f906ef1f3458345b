#include "dataservice/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <limits>

namespace {

struct StatementCloser {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementCloser>;

// Prepares exactly one statement and binds its values; null on failure or when the
// text holds more than one statement (a trailing tail would silently not run).
StatementPtr prepare(sqlite3* db, const DBStatement& statement) {
  if (!db || statement.sql.empty()) return nullptr;
  if (statement.sql.size() > static_cast<size_t>(std::numeric_limits<int>::max())) return nullptr;
  sqlite3_stmt* raw = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v2(db, statement.sql.data(), static_cast<int>(statement.sql.size()), &raw, &tail) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return nullptr;
  }
  StatementPtr stmt(raw);
  if (!stmt) return nullptr;
  for (const char* end = statement.sql.data() + statement.sql.size(); tail && tail < end; ++tail) {
    if (*tail != ' ' && *tail != '\n' && *tail != '\t' && *tail != '\r' && *tail != ';') return nullptr;
  }
  if (static_cast<size_t>(sqlite3_bind_parameter_count(stmt.get())) != statement.values.size()) return nullptr;
  int index = 1;
  for (const auto& value : statement.values) {
    int rc = SQLITE_OK;
    if (const auto* text = std::get_if<std::string>(&value)) {
      rc = sqlite3_bind_text64(stmt.get(), index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    } else if (const auto* number = std::get_if<int64_t>(&value)) {
      rc = sqlite3_bind_int64(stmt.get(), index, *number);
    } else {
      rc = sqlite3_bind_null(stmt.get(), index);
    }
    if (rc != SQLITE_OK) return nullptr;
    ++index;
  }
  return stmt;
}

constexpr int kBusyTimeoutMs = 5000;

}  // namespace

SqliteConnection::~SqliteConnection() { close(); }

bool SqliteConnection::open(const std::string& path) {
  close();
  // SQLite would create a missing file readable by everyone (0644); it keeps the mode of
  // one that exists, and gives its journals the same.
  if (!path.empty() && path.front() != ':') {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
  }
  sqlite3* db = nullptr;
  const int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_close(db);
    return false;
  }
  // Another connection to the same file (a second store, a tool) can hold a lock for a moment;
  // waiting for it keeps a write from being dropped as "busy".
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  db_ = db;
  return true;
}

void SqliteConnection::close() {
  if (db_) {
    sqlite3_close_v2(db_);
    db_ = nullptr;
  }
}

bool SqliteConnection::execute(const DBStatement& statement) {
  StatementPtr stmt = prepare(db_, statement);
  if (!stmt) return false;
  int rc = SQLITE_ROW;
  while (rc == SQLITE_ROW) rc = sqlite3_step(stmt.get());
  return rc == SQLITE_DONE;
}

std::optional<DBResultSet> SqliteConnection::query(const DBStatement& statement) {
  StatementPtr stmt = prepare(db_, statement);
  if (!stmt) return std::nullopt;
  const int count = sqlite3_column_count(stmt.get());
  std::vector<std::string> columns;
  columns.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const char* name = sqlite3_column_name(stmt.get(), i);
    columns.emplace_back(name ? name : "");
  }
  std::vector<std::vector<DBResultSet::Cell>> rows;
  int rc = SQLITE_ROW;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
    std::vector<DBResultSet::Cell> row(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
      auto& cell = row[static_cast<size_t>(i)];
      if (sqlite3_column_type(stmt.get(), i) != SQLITE_NULL) {
        const auto* text = sqlite3_column_text(stmt.get(), i);
        const int bytes = sqlite3_column_bytes(stmt.get(), i);
        cell.text = std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
        cell.integer = sqlite3_column_int64(stmt.get(), i);
      }
    }
    rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) return std::nullopt;
  return DBResultSet(std::move(columns), std::move(rows));
}

std::string SqliteConnection::lastError() const { return db_ ? sqlite3_errmsg(db_) : std::string(); }

SqliteConnection::Health SqliteConnection::checkHealth(std::string* why) {
  if (!db_) return Health::kUnknown;
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &raw, nullptr);
  StatementPtr stmt(raw);
  std::string first;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW) {
      const auto* text = sqlite3_column_text(stmt.get(), 0);
      first = text ? reinterpret_cast<const char*>(text) : "";
      rc = SQLITE_OK;
    }
  }
  if (rc == SQLITE_OK) {
    if (first == "ok") return Health::kSound;
    if (why) *why = first.substr(0, 200);
    return Health::kDamaged;
  }
  if (why) *why = sqlite3_errstr(rc);
  // Only SQLite's own verdict on the bytes condemns a file; a lock or an I/O error says
  // nothing about them.
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Health::kDamaged : Health::kUnknown;
}
