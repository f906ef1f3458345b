#pragma once

#include <string>

// Base of the user and gift-event records: supplies the name fallback that shows
// a member with a blank name by another text (the user id).
class RoomBaseItem {
 public:
  virtual ~RoomBaseItem() = default;

  // `bakName` when `name`, trimmed of white space, is empty; otherwise `name`
  // unchanged (untrimmed).
  static std::string getNotNullNameWithName(const std::string& name, const std::string& bakName);
};
