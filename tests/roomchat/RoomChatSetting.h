#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "platform/AppFolders.h"
#include "platform/HTTPCookieStorage.h"
#include "support/TestSupport.h"

// (The desktop suite has the same helper: a suite sees only its own headers.)
// The service as the room chat sees it: `base` is the built-in and the configured base URL, so
// its host is the service's; the sandbox is the process's (the network configuration is made
// once per process). Restores the built-in base URL and the trusted hosts when it goes.
struct RoomChatSetting {
  std::string previousBaseUrl = NetConfiguration::defaultBaseUrl();
  std::vector<std::string> previousTrusted = NetConfiguration::trustedBaseUrlHosts();

  explicit RoomChatSetting(const std::string& base) {
    static testsupport::TempDir sandbox;  // lives as long as the configuration that uses it
    platform::AppFolders::setSandboxRoot(sandbox.path());
    NetConfiguration::setDefaultBaseUrl(base);
    NetConfiguration::setTrustedBaseUrlHosts({});
    ConfigurationItem item = NetConfiguration::sharedNetConfig().configItem();
    item.base_url = base;
    NetConfiguration::sharedNetConfig().setConfigItem(item);
    platform::HTTPCookieStorage::sharedHTTPCookieStorage().deleteAllCookies();
  }
  ~RoomChatSetting() {
    NetConfiguration::setTrustedBaseUrlHosts(previousTrusted);
    NetConfiguration::setDefaultBaseUrl(previousBaseUrl);
  }
};

// Writes `text` to `path`, making its folders.
inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
