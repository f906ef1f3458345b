#pragma once

#include <functional>
#include <string>

// What the settings screens need of the app shell's version check, installed by app/ (one line
// each). Without them the update row shows the version and the store page opens nothing.
// Main thread only.
struct SettingsHooks {
  // Whether the version check knows a newer version.
  std::function<bool()> haveNewVersion;
  // The application's store page (where it is updated and reviewed); empty when unknown.
  std::function<std::string()> storePageUrl;

  static SettingsHooks& shared();
};
