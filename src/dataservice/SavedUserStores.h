#pragma once

#include "platform/Keychain.h"
#include "platform/UserDefaults.h"

// Where the token and user managers keep the signed-in user's data: secrets in the keychain
// under the service kKuvKuvSavingServerKey, everything else in the standard defaults.
namespace savedstores {

inline constexpr char kKuvKuvSavingServerKey[] = "kKuvKuvSavingServerKey";

inline platform::Keychain& keychain() { return platform::Keychain::standard(); }
inline platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

}  // namespace savedstores
