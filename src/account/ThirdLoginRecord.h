#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The users who have already been through a first QQ or Weibo login while the newbie-task
// activity ran: "thirdLogin.plist", a property-list array of user-id texts in the application's
// data (Library), not in the caches the settings screen empties. Ids are only ever added; the
// file is rewritten whole and atomically (mode 0600). Main thread only.
class ThirdLoginRecord {
 public:
  static constexpr char kFileName[] = "thirdLogin.plist";

  [[nodiscard]] static std::filesystem::path file();
  // The ids in the file; none when it is missing, empty or unreadable.
  [[nodiscard]] static std::vector<std::string> ids();
  // No id in the file equals `userId` (also when the file is empty).
  [[nodiscard]] static bool isFirstLogin(const std::string& userId);
  // Appends `userId`; false when the file could not be written.
  static bool add(const std::string& userId);
};
