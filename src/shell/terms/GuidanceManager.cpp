/*
 * Decides whether to show the welcome guide by comparing the version in the user defaults with the
 * running one.
 */
#include "shell/terms/GuidanceManager.h"

#include "dataservice/NetConfiguration.h"
#include "platform/UserDefaults.h"

GuidanceManager::GuidanceManager() : versionString_(NetConfiguration::sharedNetConfig().getVersion()) {}

// Any difference counts, a downgrade included: "1.3" stored and "1.2" running shows the guide
// again.
bool GuidanceManager::needShowGuidancePage() const {
  const std::string played = guidancePlayedStateString();
  return played.empty() || played != versionString_;
}

void GuidanceManager::storageGuidancePlayedState() const {
  platform::UserDefaults::standard().setString(kPlayedKey, versionString_);
}

std::string GuidanceManager::guidancePlayedStateString() const {
  return platform::UserDefaults::standard().stringForKey(kPlayedKey);
}
