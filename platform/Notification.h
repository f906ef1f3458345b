#pragma once

#include <any>
#include <map>
#include <string>

namespace platform {

// Mixed values keyed by text: records, numbers, texts, lists of records or texts.
using UserInfo = std::map<std::string, std::any>;

// One notification as observers receive it.
struct Notification {
  std::string name;
  // Who posted it: what an observer's object filter is compared with (pointer identity).
  const void* sender = nullptr;
  // A value carried as the notification's object (a dictionary, a record), when the poster
  // sends one; empty otherwise.
  std::any object;
  UserInfo userInfo;

  // The user-info value under `key` if it is there and holds a T, else nullptr.
  template <class T>
  const T* value(const std::string& key) const {
    auto it = userInfo.find(key);
    return it == userInfo.end() ? nullptr : std::any_cast<T>(&it->second);
  }
};

}  // namespace platform
