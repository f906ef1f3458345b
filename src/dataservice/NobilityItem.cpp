/*
 * Builds a nobility page from the reply's "nobility" object and its "noblist" array. The user id
 * comes from the caller, not from the reply.
 */
#include "dataservice/NobilityItem.h"

#include <nlohmann/json.hpp>

#include "dataservice/JsonReading.h"
#include "dataservice/UserItem.h"

NobilityItem::NobilityItem(const nlohmann::ordered_json& dict, const std::string& userID)
    : userItem(std::make_shared<UserItem>()) {
  using R = JsonReading;
  userItem->userID = userID;
  const auto* nobility = R::member(&dict, "nobility");
  currBanneret = R::whole(R::member(nobility, "curr_banneret"));
  currMonthCharge = R::whole(R::member(nobility, "curr_month_charge"));
  gradesCharge = R::whole(R::member(nobility, "grades_charge"));
  upgradeCharge = R::whole(R::member(nobility, "upgrade_charge"));
  // A missing or non-array "noblist" leaves the vector empty; otherwise the levels keep the
  // reply's order.
  if (const auto* levels = R::member(&dict, "noblist"); levels && levels->is_array()) {
    for (const auto& level : *levels) banneretItemArray.emplace_back(level);
  }
}
