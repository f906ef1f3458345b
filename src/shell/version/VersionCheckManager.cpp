#include "shell/version/VersionCheckManager.h"

#include "dataservice/NetConfiguration.h"
#include "dataservice/SystemRequests.h"
#include "foundation/KuvApplication.h"
#include "foundation/PercentEncoding.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Application.h"
#include "shell/ShellNotifications.h"

VersionCheckManager::Settings VersionCheckManager::defaultSettings() {
  Settings settings;
  settings.channelId = [] { return KuvApplication::channelId(); };
  return settings;
}

std::shared_ptr<VersionCheckManager> VersionCheckManager::shareVersionCheckManager() {
  static const std::shared_ptr<VersionCheckManager> manager = make(defaultSettings());
  return manager;
}

std::shared_ptr<VersionCheckManager> VersionCheckManager::make(Settings settings) {
  return std::shared_ptr<VersionCheckManager>(new VersionCheckManager(std::move(settings)));
}

void VersionCheckManager::requestCheckAppVersion() {
  KUV_ASSERT_MAIN_THREAD();
  if (!settings_.channelId || settings_.channelId() == "0") return;
  const std::weak_ptr<VersionCheckManager> weak = weak_from_this();
  SystemRequests::sendNewVersionDetectRequestWithVersionNumber(
      NetConfiguration::sharedNetConfig().getVersion(), weak,
      platform::bindWeak(weak, &VersionCheckManager::checkSucceeded),
      platform::bindWeak(weak, &VersionCheckManager::checkFailed));
}

void VersionCheckManager::checkSucceeded(const ResponsePtr& /*response*/) {
  isSuccess_ = true;
  // Every check that finds a newer version announces it again.
  if (haveNewVersion()) platform::NotificationCenter::defaultCenter().post(CheckNewVersionSuccessNotification);
}

void VersionCheckManager::checkFailed(const ResponsePtr& /*response*/) { isSuccess_ = false; }

bool VersionCheckManager::versionOrdersBefore(const std::string& own, const std::string& newest) {
  return own.compare(newest) < 0;
}

bool VersionCheckManager::haveNewVersion() const {
  const auto& config = NetConfiguration::sharedNetConfig();
  return versionOrdersBefore(config.getVersion(), config.versionCheck().versionNumb);
}

std::string VersionCheckManager::storeUrlFor(const std::string& appId) const {
  const std::string id = percentEncodeComponent(appId.empty() ? settings_.builtInAppId : appId);
  std::string url = settings_.storeLinkFormat;
  if (const auto at = url.find("%s"); at != std::string::npos) url.replace(at, 2, id);
  return url;
}

void VersionCheckManager::getAppUrlWithAppID(const std::string& appId) {
  platform::ui::Application::shared().openURL(storeUrlFor(appId));
}
