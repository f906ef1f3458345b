/*
 * Carries one entry as plain strings, filled together by the JSON constructor that the static
 * factory wraps. A default-built entry has only empty strings, so absent and empty cannot be told
 * apart here.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// One banner or activity entry of the index.
struct QVActivityItem {
  std::string activityImage;
  std::string activityWebProtocol;
  std::string activityPosition;
  std::string activityTextDescription;
  std::string activityIsQualif;
  std::string activityName;
  std::string activityId;
  std::string activityTaskFlag;
  std::string with_Coin;
  std::string activityBtnTitle;
  std::string activityToast;

  QVActivityItem() = default;
  explicit QVActivityItem(const nlohmann::ordered_json& dict);
  static QVActivityItem activityWithDictionary(const nlohmann::ordered_json& dict) { return QVActivityItem(dict); }
};
