#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// One nobility level; values kept as they come (absent stays absent).
struct BanneretItem {
  std::optional<std::string> carimg;
  std::optional<std::string> carname;
  std::optional<std::string> level;
  std::optional<std::string> levelName;

  BanneretItem() = default;
  explicit BanneretItem(const nlohmann::ordered_json& dict);
  static BanneretItem banneretItemWithDictionary(const nlohmann::ordered_json& dict) { return BanneretItem(dict); }
};
