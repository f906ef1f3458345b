/*
 * Holds one user's charge figures and the list of nobility levels, filled in one step by the
 * constructor that the static factory wraps.
 */
#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/BanneretItem.h"

// The forward declaration is enough for a shared_ptr; code that reads userItem's members must
// include UserItem.h.
class UserItem;

// The nobility page of one user.
struct NobilityItem {
  std::shared_ptr<UserItem> userItem;  // only its user id is set
  std::optional<std::string> currBanneret;
  std::optional<std::string> currMonthCharge;
  std::optional<std::string> gradesCharge;
  std::optional<std::string> upgradeCharge;
  std::vector<BanneretItem> banneretItemArray;

  NobilityItem() = default;
  NobilityItem(const nlohmann::ordered_json& dict, const std::string& userID);
  static NobilityItem nobilityWithDictionary(const nlohmann::ordered_json& dict, const std::string& userID) {
    return NobilityItem(dict, userID);
  }
};
