#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dataservice/ResponseItem.h"

// Asks the service whether a newer version of the application exists and announces one with
// CheckNewVersionSuccessNotification (ShellNotifications.h). A package of distribution channel
// "0" never asks. The answer (newest version, description, forced, store id) is kept by
// NetConfiguration. Main thread only; made once per run (tests make their own).
class VersionCheckManager : public std::enable_shared_from_this<VersionCheckManager> {
 public:
  struct Settings {
    // The package's distribution channel ("0": no checks).
    std::function<std::string()> channelId;
    // The store page of the application: the form with "%s" for the store id, and the id used
    // when the service names none.
    std::string storeLinkFormat = "https://www.kuvkuv.com/download?app_id=%s";
    std::string builtInAppId = "1001";
  };
  static Settings defaultSettings();

  static std::shared_ptr<VersionCheckManager> shareVersionCheckManager();
  static std::shared_ptr<VersionCheckManager> make(Settings settings);

  // Sends the check unless the channel is "0".
  void requestCheckAppVersion();
  // The application's version is older than the service's newest, both read as dotted numbers
  // (1.9 is older than 1.10; 2.0 and 2.0.0 are the same).
  bool haveNewVersion() const;
  // Dotted numbers compared part by part from the left, a missing part read as 0; a part that is
  // not a plain number (nor an empty newest version) never makes a version newer.
  static bool versionOrdersBefore(const std::string& own, const std::string& newest);
  // The last check succeeded.
  bool isSuccess() const { return isSuccess_; }
  // Opens the store page of `appId` (the built-in id when empty).
  void getAppUrlWithAppID(const std::string& appId);
  // The store page's address for `appId`.
  std::string storeUrlFor(const std::string& appId) const;

 private:
  explicit VersionCheckManager(Settings settings) : settings_(std::move(settings)) {}
  void checkSucceeded(const ResponsePtr& response);
  void checkFailed(const ResponsePtr& response);

  Settings settings_;
  bool isSuccess_ = false;
};
