#pragma once

#include <memory>
#include <string>

#include "dataservice/UserItem.h"

// The room session's answer to "who is this user id", asked by the records it builds from its
// packets: chat lines (SendMessageItemDataSource), gifts (PresentGoodsDataSource), flowers
// (PresentFlowerItemDataSource) and microphones (MicItemDataSource adds the microphone's own
// questions). The default answers nothing, and the record then makes a placeholder named by
// the id (RoomEventUsers::userFor).
class RoomUserSource {
 public:
  virtual ~RoomUserSource() = default;
  virtual std::shared_ptr<UserItem> getUserItemWithUserId(const std::string& userId) const;
  // The record renamed the user it was given (the anonymous giver); a source that hands out
  // copies of its members applies the new name to its own member here.
  virtual void userItemRenamed(const UserItem& /*renamed*/) {}
};
