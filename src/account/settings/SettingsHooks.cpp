/*
 * Keeps the one shared set of hooks, constructed on first use.
 */
#include "account/settings/SettingsHooks.h"

SettingsHooks& SettingsHooks::shared() {
  static SettingsHooks hooks;
  return hooks;
}
