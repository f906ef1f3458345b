#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// Coin and bean balances of the current user.
struct WealthItem {
  std::string kuvCoin;
  std::string kuvBean;

  WealthItem() = default;
  // From the balance reply: "coins" and "peas" as text (missing gives "").
  explicit WealthItem(const nlohmann::json& dict);
};
