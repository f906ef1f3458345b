#pragma once

#include <string>
#include <utility>
#include <vector>

// A small text-to-text dictionary that keeps the order in which keys were first set:
// query strings and headers are written in that order.
class StringDict {
 public:
  using Entry = std::pair<std::string, std::string>;

  StringDict() = default;
  StringDict(std::initializer_list<Entry> entries) {
    for (const auto& e : entries) set(e.first, e.second);
  }

  // Sets a value, replacing the value of an existing key in place.
  void set(const std::string& key, const std::string& value) {
    for (auto& e : entries_) {
      if (e.first == key) {
        e.second = value;
        return;
      }
    }
    entries_.emplace_back(key, value);
  }
  const std::string* find(const std::string& key) const {
    for (const auto& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  std::string valueOr(const std::string& key, const std::string& fallback = {}) const {
    const auto* v = find(key);
    return v ? *v : fallback;
  }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }
  bool operator==(const StringDict&) const = default;

 private:
  std::vector<Entry> entries_;
};
