#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A value bound to a positional placeholder: SQL NULL, text or integer.
using DBValue = std::variant<std::monostate, std::string, int64_t>;

// One SQL statement: fixed SQL text written by the store's code, with every value
// that comes from data bound to a "?" placeholder, in order.
struct DBStatement {
  std::string sql;
  std::vector<DBValue> values;

  DBStatement() = default;
  DBStatement(std::string text) : sql(std::move(text)) {}  // NOLINT: a bare text is a statement
  DBStatement(const char* text) : sql(text) {}             // NOLINT
  DBStatement(std::string text, std::vector<DBValue> bound) : sql(std::move(text)), values(std::move(bound)) {}

  // An empty SQL text counts as no statement at all.
  bool empty() const { return sql.empty(); }
};

// One database request.
struct DBItem {
  DBStatement sqlString;
  std::string dbName;
  // A batch of updates; when present (even empty) it takes precedence over sqlString.
  std::optional<std::vector<DBStatement>> sqlStringArray;
};
