/*
 * Carries one notice category as plain text values, so the count must be converted before any
 * arithmetic, and a default-built item is empty.
 */
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>

// One notice category with its unread count.
struct MessageItem {
  std::string messageId;
  std::string messageType;
  std::string messageName;
  std::string messageNum;
  std::string messageContent;
  std::string messageTimestamp;
  std::string messageIconUrl;

  MessageItem() = default;
  explicit MessageItem(const nlohmann::ordered_json& dict);
  static MessageItem messageItemWithDictionary(const nlohmann::ordered_json& dict) { return MessageItem(dict); }
};
