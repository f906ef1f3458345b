/*
 * Subscribes to named notifications, keeps a copy of each in arrival order, and answers queries
 * from that list.
 */
#include "support/NotificationLog.h"

#include <gtest/gtest.h>

#include "platform/NotificationCenter.h"

namespace testsupport {

NotificationLog::NotificationLog(const std::vector<std::string>& names) {
  for (const auto& name : names) {
    platform::NotificationCenter::defaultCenter().addObserver(
        this, name, nullptr, [this](const platform::Notification& n) { seen_.push_back(n); });
  }
}

NotificationLog::~NotificationLog() { platform::NotificationCenter::defaultCenter().removeObserver(this); }

std::vector<std::string> NotificationLog::names() const {
  std::vector<std::string> out;
  for (const auto& n : seen_) out.push_back(n.name);
  return out;
}

std::vector<platform::Notification> NotificationLog::all(const std::string& name) const {
  std::vector<platform::Notification> out;
  for (const auto& n : seen_) {
    if (n.name == name) out.push_back(n);
  }
  return out;
}

platform::Notification NotificationLog::last(const std::string& name) const {
  auto list = all(name);
  // EXPECT lets the function go on after a failure, so an empty notification is returned instead
  // of calling back() on an empty list.
  EXPECT_FALSE(list.empty()) << "no " << name;
  return list.empty() ? platform::Notification{} : list.back();
}

}  // namespace testsupport
