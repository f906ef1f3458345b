#include "shell/messages/MessageManager.h"

#include "platform/UserDefaults.h"

void MessageManager::savingLatestSysNoticeId(const std::string& noticeId) {
  if (noticeId.empty()) return;
  platform::UserDefaults::standard().setString(kLatestIdKey, noticeId);
}

std::string MessageManager::latestSysNoticeId() const {
  return platform::UserDefaults::standard().stringForKey(kLatestIdKey);
}
