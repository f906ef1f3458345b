#pragma once

#include <string>
#include <vector>

#include "platform/Notification.h"

namespace testsupport {

// Records the notifications of the given names as the notification centre delivers them to
// observers (on the main thread for posts made there or handed to it). Main thread only.
class NotificationLog {
 public:
  explicit NotificationLog(const std::vector<std::string>& names);
  ~NotificationLog();
  NotificationLog(const NotificationLog&) = delete;
  NotificationLog& operator=(const NotificationLog&) = delete;

  // Every recorded name, in order.
  [[nodiscard]] std::vector<std::string> names() const;
  [[nodiscard]] std::vector<platform::Notification> all(const std::string& name) const;
  [[nodiscard]] size_t count(const std::string& name) const { return all(name).size(); }
  // The last one of that name; fails the test when there is none.
  [[nodiscard]] platform::Notification last(const std::string& name) const;

 private:
  std::vector<platform::Notification> seen_;
};

}  // namespace testsupport
