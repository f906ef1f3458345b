/*
 * Holds one entry as plain text. Every field is a string, isFirstRechargeUser included, so a
 * caller has to compare its text; the static factory just forwards to the explicit constructor.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// A first-recharge activity entry.
struct FirstRechargeActItem {
  std::string firstRechargeImage;
  std::string firstRechargeAct;
  std::string firstRechargePosition;
  std::string firstRechargeTextDescription;
  std::string isFirstRechargeUser;
  std::string firstRechargeActivityName;
  std::string activity_id;

  FirstRechargeActItem() = default;
  explicit FirstRechargeActItem(const nlohmann::ordered_json& dict);
  static FirstRechargeActItem firstRechargeActWithDictionary(const nlohmann::ordered_json& dict) {
    return FirstRechargeActItem(dict);
  }
};
