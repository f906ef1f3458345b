#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "platform/ObserverToken.h"

// One value a screen publishes and its panels watch: observers hear each new value that differs
// from the old one, in the order they registered; the token from observe() removes its observer
// (also when the value is gone first). Main thread only, like the screens that own it.
template <class T>
class Observable {
 public:
  using Observer = std::function<void(const T&)>;

  Observable() = default;
  explicit Observable(T initial) : value_(std::move(initial)) {}
  Observable(const Observable&) = delete;
  Observable& operator=(const Observable&) = delete;

  [[nodiscard]] const T& get() const { return value_; }

  // Sets the value; observers hear it only when it changed.
  void set(T value) {
    if (value == value_) return;
    value_ = std::move(value);
    // Copied first: an observer may add or remove observers.
    const auto observers = *observers_;
    for (const auto& [id, observer] : observers) {
      if (observers_->count(id) != 0) observer(value_);
    }
  }

  // `observer` hears every later change (not the current value).
  [[nodiscard]] platform::ObserverToken observe(Observer observer) {
    const auto id = nextId_++;
    observers_->emplace(id, std::move(observer));
    return platform::ObserverToken([weak = std::weak_ptr(observers_), id] {
      if (auto observers = weak.lock()) observers->erase(id);
    });
  }

 private:
  T value_{};
  std::shared_ptr<std::map<uint64_t, Observer>> observers_ = std::make_shared<std::map<uint64_t, Observer>>();
  uint64_t nextId_ = 0;
};
