#pragma once

#include <string>

// Keeper of the id of the newest system notice the user has opened (user defaults
// "kDefaultSysMsgLatestId"); every notice request sends it so that the service counts only newer
// ones. Never cleared, also not on logout. Main thread only.
class MessageManager {
 public:
  static constexpr char kLatestIdKey[] = "kDefaultSysMsgLatestId";

  // Stores a non-empty id (an empty one leaves the stored id) and writes the defaults out.
  void savingLatestSysNoticeId(const std::string& noticeId);
  // The stored id; empty when none is stored.
  [[nodiscard]] std::string latestSysNoticeId() const;
};
