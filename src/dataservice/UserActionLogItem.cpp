/*
 * Builds a usage-log record stamped with the common headers and the current user's id, and
 * flattens it into one upload line. The text of each field passes through the same cleaning step
 * before joining, so the number of separators in a line stays fixed.
 */
#include "dataservice/UserActionLogItem.h"

#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"

namespace {

constexpr char kSeparator[] = "<|>";

std::string cleaned(const std::string& value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // Near the end compare sees fewer than three characters and cannot match. "a<|>b" becomes "a
    // b".
    if (value.compare(i, 3, kSeparator) == 0) {
      out.push_back(' ');
      i += 2;
    } else if (value[i] == '\r' || value[i] == '\n') {
      out.push_back(' ');
    } else {
      out.push_back(value[i]);
    }
  }
  return out;
}

}  // namespace

UserActionLogItem UserActionLogItem::getNewUserActionLogItem() {
  UserActionLogItem item;
  static_cast<LogItem&>(item) = LogItem::makeWithCommonHeaders();
  std::string id;
  // The wait ensures id is filled before the next line reads it.
  runOnMainAndWait([&] { id = UserManager::shareUserManager().userItem()->userID; });
  item.userID = id;
  return item;
}

std::string UserActionLogItem::getItemString() const {
  const std::string* fields[] = {&did,          &netType,      &mobile,       &systemVersion, &appVersion,
                                 &timestamp,    &userID,       &channelid,    &language,      &oemid,
                                 &actionCode,   &actionValue1, &actionValue2, &actionValue3,  &actionValue4,
                                 &actionValue5, &grayscale};
  std::string line;
  for (const auto* field : fields) {
    // The pointer test keeps the separator when leading fields are empty and line is still empty.
    if (!line.empty() || field != fields[0]) line += kSeparator;
    line += cleaned(*field);
  }
  return line;
}
