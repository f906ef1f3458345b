#include "dataservice/TokenManager.h"

#include "dataservice/SavedUserStores.h"
#include "platform/Device.h"

namespace {

using savedstores::defaults;
using savedstores::keychain;
using savedstores::kKuvKuvSavingServerKey;
constexpr const char* kDefaultLoginTokenKey = "kDefaultLoginTokenKey";
constexpr const char* kDefaultMeckTokenKey = "kDefaultMeckTokenKey";
constexpr const char* kDefaultOldTokenKey = "kDefaultOldTokenKey";
constexpr const char* kDefaultUserCurrentUid = "kDefaultUserCurrentUid";
constexpr const char* kDefaultUserCurrentName = "kDefaultUserCurrentName";
constexpr const char* KDefaultGuestUid = "KDefaultGuestUid";
constexpr const char* kDefaultGuestNickName = "kDefaultGuestNickName";
constexpr const char* kDeviceTokenSaved = "kDeviceTokenSaved";

void saveDefault(const char* key, const std::string& value) {
  if (!value.empty()) defaults().setString(key, value);
}

}  // namespace

TokenManager& TokenManager::shareTokenManager() {
  static TokenManager instance;
  return instance;
}

std::string TokenManager::token(const char* key) const {
  if (auto stored = keychain().get(kKuvKuvSavingServerKey, key)) return *stored;
  // A token an older client left in the user defaults moves into the keychain.
  const std::string legacy = defaults().stringForKey(key);
  if (legacy.empty()) return {};
  if (keychain().set(kKuvKuvSavingServerKey, key, legacy)) defaults().removeObjectForKey(key);
  return legacy;
}

void TokenManager::saveToken(const char* key, const std::string& value) {
  if (!value.empty()) keychain().set(kKuvKuvSavingServerKey, key, value);
}

void TokenManager::savingLoginToken(const std::string& loginToken, const std::string& kuvMeckToken,
                                    const std::string& kuvOldToken) {
  saveToken(kDefaultLoginTokenKey, loginToken);
  saveToken(kDefaultMeckTokenKey, kuvMeckToken);
  saveToken(kDefaultOldTokenKey, kuvOldToken);
}

std::string TokenManager::getLoginToken() const { return token(kDefaultLoginTokenKey); }
std::string TokenManager::getKuvMeckToken() const { return token(kDefaultMeckTokenKey); }
std::string TokenManager::getKuvOldToken() const { return token(kDefaultOldTokenKey); }

void TokenManager::deleteSavingToken() {
  for (const char* key : {kDefaultLoginTokenKey, kDefaultOldTokenKey, kDefaultMeckTokenKey}) {
    keychain().remove(kKuvKuvSavingServerKey, key);
    defaults().removeObjectForKey(key);
  }
  defaults().removeObjectForKey(kDefaultUserCurrentUid);
}

void TokenManager::savingUserCurrentUid(const std::string& uid, const std::string& currentName) {
  saveDefault(kDefaultUserCurrentUid, uid);
  saveDefault(kDefaultUserCurrentName, currentName);
}

std::string TokenManager::getUserCurrentId() const { return defaults().stringForKey(kDefaultUserCurrentUid); }
std::string TokenManager::getUserCurrentName() const { return defaults().stringForKey(kDefaultUserCurrentName); }

void TokenManager::savingGuestId(const std::string& guestId, const std::string& nickName) {
  saveDefault(KDefaultGuestUid, guestId);
  saveDefault(kDefaultGuestNickName, nickName);
}

std::string TokenManager::getGuestId() const { return defaults().stringForKey(KDefaultGuestUid); }
std::string TokenManager::getGuestName() const { return defaults().stringForKey(kDefaultGuestNickName); }

std::string TokenManager::getGuestIdWithRandom() {
  const uint64_t id = 10000010000ULL + platform::Device::random32() % 899990000U;
  const std::string text = std::to_string(id);
  defaults().setString(KDefaultGuestUid, text);
  return text;
}

std::string TokenManager::getGuestNickNameWithRandom() {
  const std::string text = std::to_string(1000 + platform::Device::random32() % 9000U);
  defaults().setString(kDefaultGuestNickName, text);
  return text;
}

std::string TokenManager::hexOfDeviceToken(const std::vector<uint8_t>& token) {
  static const char* kHex = "0123456789abcdef";
  std::string hex;
  for (uint8_t b : token) {
    hex += kHex[b >> 4];
    hex += kHex[b & 15];
  }
  return hex;
}

bool TokenManager::deviceTokenDiffersFrom(const std::vector<uint8_t>& token) const {
  return hexOfDeviceToken(token) != deviceToken();
}

bool TokenManager::savedDeviceTokenDiffersFromCurrent() const { return deviceToken() != deviceTokenValue(); }

void TokenManager::setDeviceTokenValue(const std::vector<uint8_t>& token) {
  if (token.empty()) return;
  const std::string hex = hexOfDeviceToken(token);
  {
    std::lock_guard lock(mutex_);
    deviceTokenString_ = hex;
  }
  defaults().setString(kDeviceTokenSaved, hex);
}

std::string TokenManager::deviceTokenValue() const {
  std::lock_guard lock(mutex_);
  return deviceTokenString_;
}

std::string TokenManager::deviceToken() const {
  const std::string saved = defaults().stringForKey(kDeviceTokenSaved);
  return saved.empty() ? deviceTokenValue() : saved;
}

void TokenManager::savingDeviceToken(const std::string& token) { defaults().setString(kDeviceTokenSaved, token); }
