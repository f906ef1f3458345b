#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// One performer of the random-anchor list and of the URL-based followed-anchor reply.
struct IndexAnchorItem {
  std::string userID;
  std::string userName;
  std::string userIcon;
  std::string userIconHD;
  std::string roomId;
  std::string online;
  bool isSubscribed = false;  // "state" reads "1"

  IndexAnchorItem() = default;
  explicit IndexAnchorItem(const nlohmann::ordered_json& dict);
  static IndexAnchorItem indexAnchorItemWithDictionary(const nlohmann::ordered_json& dict) {
    return IndexAnchorItem(dict);
  }
};
