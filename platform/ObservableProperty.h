#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ObserverToken.h"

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
    if (observers_->empty()) return;
    const T newValue = value_;  // stable even if an observer sets the property again
    const auto snapshot = *observers_;
    for (const auto& o : snapshot)
      if (!o->removed) o->fn(oldValue, newValue);
  }

  // `observer` is an identity for removal; one observer may be added more than once.
  void addObserver(const void* observer, Observer fn) {
    if (fn) observers_->push_back(std::make_shared<Entry>(Entry{observer, std::move(fn), false}));
  }

  // The same, owned by the returned token: dropping the token removes this observer (and only
  // it). A token that outlives the property does nothing.
  [[nodiscard]] ObserverToken observe(Observer fn) {
    if (!fn) return {};
    auto entry = std::make_shared<Entry>(Entry{nullptr, std::move(fn), false});
    entry->observer = entry.get();  // an identity nobody else holds
    observers_->push_back(entry);
    return ObserverToken([weak = std::weak_ptr<Entries>(observers_), identity = entry->observer] {
      if (const auto entries = weak.lock()) removeFrom(*entries, identity);
    });
  }

  void removeObserver(const void* observer) { removeFrom(*observers_, observer); }

  bool hasObserver(const void* observer) const {
    return std::any_of(observers_->begin(), observers_->end(), [&](const auto& o) { return o->observer == observer; });
  }

 private:
  struct Entry {
    const void* observer;
    Observer fn;
    bool removed;
  };

  using Entries = std::vector<std::shared_ptr<Entry>>;

  static void removeFrom(Entries& entries, const void* observer) {
    auto keep =
        std::stable_partition(entries.begin(), entries.end(), [&](const auto& o) { return o->observer != observer; });
    for (auto it = keep; it != entries.end(); ++it) (*it)->removed = true;
    entries.erase(keep, entries.end());
  }

  std::string key_;
  T value_;
  // Shared with the tokens, which hold it weakly.
  std::shared_ptr<Entries> observers_ = std::make_shared<Entries>();
};

}  // namespace platform
