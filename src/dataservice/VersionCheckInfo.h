#pragma once

#include <string>

// The result of the last version check, read by the app shell's update prompt.
struct VersionCheckInfo {
  std::string versionNumb;
  std::string versionDesc;
  std::string latestVerUrl;
  bool isForce = false;
  std::string appID;

  // The last result (any thread).
  static VersionCheckInfo current();
  static void setCurrent(const VersionCheckInfo& info);
};
