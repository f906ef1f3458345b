/*
 * Carries one notice as plain text values, with the time and type also kept as received text,
 * built from a JSON object or left empty by default.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// One notice.
struct MessageDetailItem {
  std::string messageId;
  std::string messageIconUrl;
  std::string messageContent;
  std::string messageType;
  std::string messageParam;
  std::string messageTime;
  std::string messageActiveId;

  MessageDetailItem() = default;
  explicit MessageDetailItem(const nlohmann::ordered_json& dict);
  static MessageDetailItem messageDetailItemWithDictionary(const nlohmann::ordered_json& dict) {
    return MessageDetailItem(dict);
  }
};
