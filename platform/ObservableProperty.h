#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// A property whose observers hear every change with its old and new value, synchronously
// inside the setter (key-value observation). Every set() is announced, also when the value is
// unchanged and when it is empty or null.
//
// It belongs to one thread (the main thread in practice) and takes no lock. Observers may be
// added or removed from inside a delivery: a removed observer is not called again, not even
// later in the same delivery; an added one first hears the next change. A set() from inside a
// delivery is announced at once (nested), each delivery with its own old and new value.
template <class T>
class ObservableProperty {
 public:
  using Observer = std::function<void(const T& oldValue, const T& newValue)>;

  explicit ObservableProperty(std::string key, T initial = T{}) : key_(std::move(key)), value_(std::move(initial)) {}
  ObservableProperty(const ObservableProperty&) = delete;
  ObservableProperty& operator=(const ObservableProperty&) = delete;

  // The key path observers know the property by.
  const std::string& key() const { return key_; }
  const T& get() const { return value_; }

  void set(T value) {
    T oldValue = std::exchange(value_, std::move(value));
    if (observers_.empty()) return;
    const T newValue = value_;  // stable even if an observer sets the property again
    const auto snapshot = observers_;
    for (const auto& o : snapshot)
      if (!o->removed) o->fn(oldValue, newValue);
  }

  // `observer` is an identity for removal; one observer may be added more than once.
  void addObserver(const void* observer, Observer fn) {
    if (fn) observers_.push_back(std::make_shared<Entry>(Entry{observer, std::move(fn), false}));
  }

  void removeObserver(const void* observer) {
    auto keep = std::stable_partition(observers_.begin(), observers_.end(),
                                      [&](const auto& o) { return o->observer != observer; });
    for (auto it = keep; it != observers_.end(); ++it) (*it)->removed = true;
    observers_.erase(keep, observers_.end());
  }

  bool hasObserver(const void* observer) const {
    return std::any_of(observers_.begin(), observers_.end(), [&](const auto& o) { return o->observer == observer; });
  }

 private:
  struct Entry {
    const void* observer;
    Observer fn;
    bool removed;
  };

  std::string key_;
  T value_;
  std::vector<std::shared_ptr<Entry>> observers_;
};

}  // namespace platform
