#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// The user's push-notification rule, as the server sends it and the client stores it.
// A stored NULL column reads back as an absent setting.
struct PushSettingItem {
  std::optional<std::string> isOpen = std::string();  // "1" on
  std::optional<std::string> shake = std::string();
  std::optional<std::string> ring = std::string();
  std::optional<std::string> mdr = std::string();       // do-not-disturb on
  std::optional<std::string> mdrStart = std::string();  // "22:00"
  std::optional<std::string> mdrEnd = std::string();    // "8:00"

  PushSettingItem() = default;
  explicit PushSettingItem(const nlohmann::ordered_json& dict);
  static PushSettingItem pushSettingItemWithDictionary(const nlohmann::ordered_json& dict) {
    return PushSettingItem(dict);
  }
};
