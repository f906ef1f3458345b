/*
 * Steps through query rows held in memory and reads cells of the current row by column name. A
 * read before the first next() or after the last row finds no cell.
 */
#include "dataservice/DBResultSet.h"

bool DBResultSet::next() {
  if (next_ >= rows_.size()) {
    onRow_ = false;
    return false;
  }
  ++next_;
  onRow_ = true;
  return true;
}

const DBResultSet::Cell* DBResultSet::cell(const std::string& name) const {
  if (!onRow_) return nullptr;
  // next_ is already one past the current row: after the first next() it is 1 and the row read is
  // rows_[0].
  const auto& row = rows_[next_ - 1];
  for (size_t i = 0; i < columns_.size() && i < row.size(); ++i) {
    if (columns_[i] == name) return &row[i];
  }
  return nullptr;
}

std::optional<std::string> DBResultSet::stringForColumn(const std::string& name) const {
  const Cell* c = cell(name);
  if (!c) return std::nullopt;
  return c->text;
}

int32_t DBResultSet::intForColumn(const std::string& name) const {
  const Cell* c = cell(name);
  return c ? static_cast<int32_t>(c->integer) : 0;
}

void DBResultSet::close() {
  rows_.clear();
  columns_.clear();
  next_ = 0;
  onRow_ = false;
}
