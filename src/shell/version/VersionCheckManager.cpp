/*
 * Sends a version check, compares the answer with the running version and posts a notification
 * when the answer is newer. The answer itself isn't passed along: checkSucceeded reads it from
 * NetConfiguration through haveNewVersion, so it must be stored there before the callback runs.
 * The store page functions stand apart from the check and need only an id and the settings.
 */
#include "shell/version/VersionCheckManager.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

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
  // Kept as a function, so the channel is read at each check and not when the manager is made.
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
  // An unset channel function ends the check too. Nothing is sent then, and isSuccess_ keeps its
  // former value.
  if (!settings_.channelId || settings_.channelId() == "0") return;
  // The request holds the manager weakly, so an answer that arrives after its end calls nothing.
  const std::weak_ptr<VersionCheckManager> weak = weak_from_this();
  SystemRequests::sendNewVersionDetectRequestWithVersionNumber(
      NetConfiguration::sharedNetConfig().getVersion(), weak,
      platform::bindWeak(weak, &VersionCheckManager::checkSucceeded),
      platform::bindWeak(weak, &VersionCheckManager::checkFailed));
}

void VersionCheckManager::checkSucceeded(const ResponsePtr& /*response*/) {
  // Set even when no newer version exists: it tells that the request worked, not what it found.
  isSuccess_ = true;
  // Every check that finds a newer version announces it again.
  if (haveNewVersion()) platform::NotificationCenter::defaultCenter().post(CheckNewVersionSuccessNotification);
}

void VersionCheckManager::checkFailed(const ResponsePtr& /*response*/) { isSuccess_ = false; }

namespace {

// The dotted parts of a version as numbers; none when a part is empty, not all digits or too long
// to be a version number.
std::optional<std::vector<uint64_t>> versionParts(const std::string& text) {
  // Nine digits give at most 999999999, so std::stoull below can neither overflow nor throw.
  constexpr std::size_t kMaxDigits = 9;
  std::vector<uint64_t> parts;
  std::size_t start = 0;
  for (;;) {
    const auto dot = text.find('.', start);
    const std::string part = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    // "1.10" gives 1 and 10. "1." ends in an empty part and "1.2b" has a letter, so both give
    // none.
    if (part.empty() || part.size() > kMaxDigits ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return std::nullopt;
    }
    parts.push_back(std::stoull(part));
    if (dot == std::string::npos) return parts;
    start = dot + 1;
  }
}

}  // namespace

bool VersionCheckManager::versionOrdersBefore(const std::string& own, const std::string& newest) {
  const auto mine = versionParts(own);
  const auto theirs = versionParts(newest);
  if (!mine || !theirs) return false;
  const std::size_t length = std::max(mine->size(), theirs->size());
  for (std::size_t i = 0; i < length; ++i) {
    // The shorter version is padded with zeros: for 2.0 against 2.0.1 the third parts are 0 and 1,
    // so the own version is older.
    const uint64_t a = i < mine->size() ? (*mine)[i] : 0;
    const uint64_t b = i < theirs->size() ? (*theirs)[i] : 0;
    if (a != b) return a < b;
  }
  return false;
}

bool VersionCheckManager::haveNewVersion() const {
  const auto& config = NetConfiguration::sharedNetConfig();
  return versionOrdersBefore(config.getVersion(), config.versionCheck().versionNumb);
}

std::string VersionCheckManager::storeUrlFor(const std::string& appId) const {
  const std::string id = percentEncodeComponent(appId.empty() ? settings_.builtInAppId : appId);
  std::string url = settings_.storeLinkFormat;
  // The 2 is the length of "%s". Only the first one is replaced, and a format without it comes
  // back unchanged.
  if (const auto at = url.find("%s"); at != std::string::npos) url.replace(at, 2, id);
  return url;
}

void VersionCheckManager::getAppUrlWithAppID(const std::string& appId) {
  platform::ui::Application::shared().openURL(storeUrlFor(appId));
}
