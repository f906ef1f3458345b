/*
 * Keeps the sign-in tokens, the current user's id and name, the guest identity and the device
 * token. Sign-in tokens live in the keychain and the rest in the user defaults. The guest identity
 * and the device token also have a copy in memory, guarded by mutex_. Guest reads prefer the
 * memory copy, whereas device token reads prefer the stored one.
 */
#include "dataservice/TokenManager.h"

#include "dataservice/GuestIdentity.h"
#include "dataservice/SavedUserStores.h"
#include "platform/Device.h"
#include "platform/Log.h"

namespace {

using savedstores::defaults;
using savedstores::keychain;
using savedstores::kKuvKuvSavingServerKey;
// These texts are the names under which values are already saved on devices; changing one would
// make the saved value unreachable.
constexpr const char* kDefaultLoginTokenKey = "kDefaultLoginTokenKey";
constexpr const char* kDefaultMeckTokenKey = "kDefaultMeckTokenKey";
constexpr const char* kDefaultOldTokenKey = "kDefaultOldTokenKey";
constexpr const char* kDefaultUserCurrentUid = "kDefaultUserCurrentUid";
constexpr const char* kDefaultUserCurrentName = "kDefaultUserCurrentName";
constexpr const char* KDefaultGuestUid = "KDefaultGuestUid";
constexpr const char* kDefaultGuestNickName = "kDefaultGuestNickName";
constexpr const char* kDeviceTokenSaved = "kDeviceTokenSaved";

// An empty value is skipped, so it never erases what is stored.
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
  // The old copy goes only after the keychain has accepted the token. If that write fails, the
  // token is still returned and the move is tried again on the next read.
  if (keychain().set(kKuvKuvSavingServerKey, key, legacy)) defaults().removeObjectForKey(key);
  return legacy;
}

void TokenManager::saveToken(const char* key, const std::string& value) {
  if (!value.empty()) keychain().set(kKuvKuvSavingServerKey, key, value);
}

// Each token is saved on its own, and an empty one leaves its earlier value in place. Use
// deleteSavingToken to clear them.
void TokenManager::savingLoginToken(const std::string& loginToken, const std::string& kuvMeckToken,
                                    const std::string& kuvOldToken) {
  saveToken(kDefaultLoginTokenKey, loginToken);
  saveToken(kDefaultMeckTokenKey, kuvMeckToken);
  saveToken(kDefaultOldTokenKey, kuvOldToken);
}

std::string TokenManager::getLoginToken() const { return token(kDefaultLoginTokenKey); }
std::string TokenManager::getKuvMeckToken() const { return token(kDefaultMeckTokenKey); }
std::string TokenManager::getKuvOldToken() const { return token(kDefaultOldTokenKey); }

// Both places are cleared, because a copy left in the defaults would be moved back into the
// keychain by the next token() call. The current user's name and the guest identity stay.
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
  // Kept in memory first: a sandbox that cannot be written still keeps the identity for the run.
  if (!guestId.empty() && guestidentity::isValidId(guestId)) rememberGuest(KDefaultGuestUid, guestId);
  if (!nickName.empty() && guestidentity::isValidName(nickName)) rememberGuest(kDefaultGuestNickName, nickName);
}

std::string TokenManager::getGuestId() const { return guestValue(KDefaultGuestUid, guestidentity::isValidId); }
std::string TokenManager::getGuestName() const { return guestValue(kDefaultGuestNickName, guestidentity::isValidName); }

std::string TokenManager::getGuestIdWithRandom() {
  // The remainder runs from 0 to 899989999, which gives ids from 10000010000 to 10899999999,
  // always eleven digits.
  const uint64_t id = 10000010000ULL + platform::Device::random32() % 899990000U;
  const std::string text = std::to_string(id);
  // Replaces any earlier guest id, so callers wanting the existing one must ask getGuestId first.
  rememberGuest(KDefaultGuestUid, text);
  return text;
}

std::string TokenManager::getGuestNickNameWithRandom() {
  // Gives a four-digit name from 1000 to 9999.
  const std::string text = std::to_string(1000 + platform::Device::random32() % 9000U);
  rememberGuest(kDefaultGuestNickName, text);
  return text;
}

// The lock covers only the memory copy and is released before the write to the defaults. A failed
// write is logged and not reported to the caller.
void TokenManager::rememberGuest(const char* key, const std::string& value) {
  {
    platform::MutexLock lock(mutex_);
    GuestMemory& memory = guestMemory();
    memory.values[key] = value;
  }
  if (!defaults().setString(key, value)) {
    platform::Log::warn("the guest identity could not be stored; it is kept for this run only");
  }
}

// Memory wins over the defaults. A stored value is tested with `valid` before it is returned; one
// that fails is removed, and the caller gets an empty string as if none had been saved.
std::string TokenManager::guestValue(const char* key, bool (*valid)(std::string_view)) const {
  {
    platform::MutexLock lock(mutex_);
    GuestMemory& memory = guestMemory();
    if (auto it = memory.values.find(key); it != memory.values.end()) return it->second;
  }
  std::string stored = defaults().stringForKey(key);
  if (stored.empty() || valid(stored)) return stored;
  // A value an older client stored unchecked would make every later request invalid.
  platform::Log::warn("a stored guest identity is not valid and was dropped");
  defaults().removeObjectForKey(key);
  return {};
}

// Call with mutex_ held: it may replace guestMemory_, and the reference it returns is used under
// the same lock.
TokenManager::GuestMemory& TokenManager::guestMemory() const {
  // The identity in memory belongs to one preferences file: a sandbox that moved (tests, a
  // new sandbox root) starts from what its own file holds.
  const auto file = defaults().file();
  if (guestMemory_.file != file) guestMemory_ = GuestMemory{file, {}};
  return guestMemory_;
}

// Writes two lowercase digits per byte, high half first, so the byte 10 becomes "0a" and leading
// zeros are kept.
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

// With nothing saved, deviceToken() falls back to the value in memory, so both sides are equal and
// the answer is false.
bool TokenManager::savedDeviceTokenDiffersFromCurrent() const { return deviceToken() != deviceTokenValue(); }

void TokenManager::setDeviceTokenValue(const std::vector<uint8_t>& token) {
  // An empty token would otherwise overwrite a good one with an empty text.
  if (token.empty()) return;
  const std::string hex = hexOfDeviceToken(token);
  {
    platform::MutexLock lock(mutex_);
    deviceTokenString_ = hex;
  }
  defaults().setString(kDeviceTokenSaved, hex);
}

std::string TokenManager::deviceTokenValue() const {
  platform::MutexLock lock(mutex_);
  return deviceTokenString_;
}

std::string TokenManager::deviceToken() const {
  const std::string saved = defaults().stringForKey(kDeviceTokenSaved);
  return saved.empty() ? deviceTokenValue() : saved;
}

// Changes the stored copy only; the one in memory stays until setDeviceTokenValue runs, and the
// two may differ meanwhile.
void TokenManager::savingDeviceToken(const std::string& token) { defaults().setString(kDeviceTokenSaved, token); }

DeviceTokenReport TokenManager::deviceTokenReport(const std::string& loginType) const {
  const std::string stored = deviceToken();
  // "0" is reported when neither the defaults nor memory holds a token.
  return {stored.empty() ? std::string("0") : stored, deviceTokenType(), loginType};
}
