#pragma once

#include <cstdint>
#include <string>

#include "dataservice/LogItem.h"

// One usage-log record: an action code with up to six values (five are uploaded).
struct UserActionLogItem : LogItem {
  std::string userID;
  std::string actionCode;  // unsigned decimal
  std::string actionValue1;
  std::string actionValue2;
  std::string actionValue3;
  std::string actionValue4;
  std::string actionValue5;
  std::string actionValue6;  // stored, not uploaded
  int64_t rowId = 0;         // the store's row, once read back

  // A record with the common headers and the current user's id.
  static UserActionLogItem getNewUserActionLogItem();

  // The upload line without its "\n": 17 fields joined by "<|>". Line breaks and the
  // separator inside a value become blanks so that they cannot split or shift fields.
  std::string getItemString() const;
};
