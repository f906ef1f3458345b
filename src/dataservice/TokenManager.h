#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "dataservice/DeviceTokenReport.h"
#include "platform/Mutex.h"

// Keeps what the client remembers between runs to act for a user or a guest: the
// three login tokens (in the keychain), the current user's id and name, the guest
// identity and the push device token (in the user defaults). Reads give "" when unset.
//
// The guest identity is also kept in memory for the run (a read-only sandbox still keeps the
// one the service handed out). Only a valid one is taken (see GuestIdentity.h): savingGuestId
// ignores an id or name that fails the check, and a stored one that fails it is dropped from
// the defaults when first read, at start-up.
class TokenManager {
 public:
  static TokenManager& shareTokenManager();

  // Stores each token that is not empty; an empty one leaves the stored value.
  void savingLoginToken(const std::string& loginToken, const std::string& kuvMeckToken, const std::string& kuvOldToken);
  std::string getLoginToken() const;
  std::string getKuvMeckToken() const;
  std::string getKuvOldToken() const;
  // Removes the three tokens and the current user id; the user name stays.
  void deleteSavingToken();

  void savingUserCurrentUid(const std::string& uid, const std::string& currentName);
  std::string getUserCurrentId() const;
  std::string getUserCurrentName() const;

  // Each value that is valid is kept; an empty or invalid one leaves the current value.
  void savingGuestId(const std::string& guestId, const std::string& nickName);
  std::string getGuestId() const;
  std::string getGuestName() const;
  std::string getGuestIdWithRandom();
  std::string getGuestNickNameWithRandom();

  void setDeviceTokenValue(const std::vector<uint8_t>& token);
  std::string deviceTokenValue() const;
  std::string deviceToken() const;
  void savingDeviceToken(const std::string& token);
  // The platform's token bytes as lower-case hexadecimal text.
  static std::string hexOfDeviceToken(const std::vector<uint8_t>& token);
  // Whether the hexadecimal text of the platform's token differs from deviceToken(): the
  // app shell reports a token only when it does.
  bool deviceTokenDiffersFrom(const std::vector<uint8_t>& token) const;
  // Whether deviceToken() differs from the token the platform gave in this run.
  bool savedDeviceTokenDiffersFromCurrent() const;
  std::string deviceTokenType() const { return "1"; }
  // What the push-token report (DeviceTokenReport.h) carries for this device under `loginType`:
  // the saved token ("0" when none) and its type.
  DeviceTokenReport deviceTokenReport(const std::string& loginType) const;

 private:
  std::string token(const char* key) const;
  void saveToken(const char* key, const std::string& value);

  struct GuestMemory {
    std::filesystem::path file;  // the preferences file the values belong to
    std::map<std::string, std::string> values;
  };
  void rememberGuest(const char* key, const std::string& value);
  std::string guestValue(const char* key, bool (*valid)(std::string_view)) const;
  GuestMemory& guestMemory() const REQUIRES(mutex_);

  mutable platform::Mutex mutex_;
  std::string deviceTokenString_ GUARDED_BY(mutex_);
  mutable GuestMemory guestMemory_ GUARDED_BY(mutex_);
};
