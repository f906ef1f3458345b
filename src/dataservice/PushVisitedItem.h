#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// The report that a push notification was opened, from the application's part of it.
struct PushVisitedItem {
  std::string push_id;
  std::string action_id;
  std::string params;
  std::string kuvkuv_id;
  std::string act_id;

  PushVisitedItem() = default;
  explicit PushVisitedItem(const nlohmann::ordered_json& dict);
  static PushVisitedItem pushVisitedItemWithDictionary(const nlohmann::ordered_json& dict) {
    return PushVisitedItem(dict);
  }
};
