#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

// One newbie task; the last three fields come from the reply that holds the list.
struct QVNewbieTaskItem {
  std::string taskID;
  std::string taskName;
  std::string taskStatus;
  std::string rewardNumber;
  std::string taskDesc;  // the same value as taskName
  std::optional<std::string> act_id;
  std::optional<std::string> kuvkuv_id;
  std::optional<std::string> actBannerUrl;

  QVNewbieTaskItem() = default;
  explicit QVNewbieTaskItem(const nlohmann::ordered_json& dict);
  static QVNewbieTaskItem newbieTaskItemWithDictionary(const nlohmann::ordered_json& dict) {
    return QVNewbieTaskItem(dict);
  }
};
