#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Random picks and shuffles over arrays, and appends and inserts that skip a missing value.
// Stateless; any thread. Every draw is `draw() % n`, so a test can pass its own sequence;
// the default is the C library's rand().

using RandomDraw = std::function<unsigned()>;

inline unsigned cLibraryRandom() { return static_cast<unsigned>(std::rand()); }

// Fisher-Yates in place: for n from the size down to 2, exchange position n - 1 with
// position draw() % n. Fewer than two elements: untouched, and nothing is drawn.
template <typename T>
void reRandomOrder(std::vector<T>& array, const RandomDraw& draw = cLibraryRandom) {
  for (size_t n = array.size(); n >= 2; --n) {
    const size_t other = draw() % n;
    using std::swap;
    swap(array[n - 1], array[other]);
  }
}

// A shuffled copy (by reRandomOrder).
template <typename T>
std::vector<T> randomOrderWithArray(const std::vector<T>& array, const RandomDraw& draw = cLibraryRandom) {
  std::vector<T> copy = array;
  reRandomOrder(copy, draw);
  return copy;
}

// A random element (draw() % size); nothing for an empty array.
template <typename T>
const T* anyObject(const std::vector<T>& array, const RandomDraw& draw = cLibraryRandom) {
  if (array.empty()) return nullptr;
  return &array[draw() % array.size()];
}

// Appends unless the value is missing.
template <typename T>
void addObjectOrNil(std::vector<T>& array, const std::optional<T>& value) {
  if (value) array.push_back(*value);
}

// Inserts at index unless the value is missing or the index exceeds the size (index ==
// size appends). Whether it was inserted.
template <typename T>
bool insertObjectOrNil(std::vector<T>& array, const std::optional<T>& value, size_t index) {
  if (!value || index > array.size()) return false;
  array.insert(array.begin() + static_cast<std::ptrdiff_t>(index), *value);
  return true;
}
