#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The rows of one query, read into memory while the store's lock was held, so that
// stepping through them touches no database state.
class DBResultSet {
 public:
  struct Cell {
    std::optional<std::string> text;  // absent for SQL NULL
    int64_t integer = 0;              // SQLite's own integer reading of the value
  };

  DBResultSet() = default;
  DBResultSet(std::vector<std::string> columns, std::vector<std::vector<Cell>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}

  // Moves to the next row; false when there is none. The first call moves to the first row.
  bool next();
  // A column of the current row by its name (the SQL text for an aggregate: "count(*)").
  std::optional<std::string> stringForColumn(const std::string& name) const;
  int32_t intForColumn(const std::string& name) const;
  void close();

  size_t rowCount() const { return rows_.size(); }

 private:
  const Cell* cell(const std::string& name) const;

  std::vector<std::string> columns_;
  std::vector<std::vector<Cell>> rows_;
  size_t next_ = 0;  // index of the row the next call to next() moves to
  bool onRow_ = false;
};
