/*
 * Keeps the current user's record, the login flag and the saved credentials in step as people log
 * in and out. The constructor subscribes to the login and logout notifications, and autoLogin
 * reports its outcome by posting those same notifications instead of calling the handlers. Changes
 * made here to the record's fields run inside runOnMainAndWait, whichever thread asks for them.
 * Tokens, ids and guest names go through TokenManager, while the account and password are written
 * straight to the keychain.
 */
#include "dataservice/UserManager.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "dataservice/DataCenter.h"
#include "dataservice/DeviceTokenReport.h"
#include "dataservice/Dispatch.h"
#include "dataservice/JsonReading.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/SavedUserStores.h"
#include "dataservice/TokenManager.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"

namespace {

using savedstores::defaults;
using savedstores::keychain;
using savedstores::kKuvKuvSavingServerKey;
constexpr char kLoginTime[] = "loginTime";

}  // namespace

// On the main thread the task is called directly, since waiting there for a posted task would
// block the loop that has to run it. A false answer from postSync is taken to mean the task did
// not run. Callers capture locals by reference, which holds only because this call waits.
void runOnMainAndWait(const std::function<void()>& task) {
  if (Dispatch::isMainThread() || !platform::RunLoop::main().postSync(task)) task();
}

UserManager& UserManager::shareUserManager() {
  static UserManager instance;
  return instance;
}

UserManager::UserManager() : userItem_(std::make_shared<UserItem>()), target_(std::make_shared<int>(0)) {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, UserLoginSuccessNotification, nullptr,
                     [this](const platform::Notification&) { userLogIn(); });
  center.addObserver(this, NSUserLogOutNoticication, nullptr, [this](const platform::Notification&) { userLogOut(); });
  // Runs while the shared instance is still being constructed, so nothing reached from here may
  // call shareUserManager.
  checkInstallationPackageHasUsed();
}

// Returns a copy made under the lock, so a later setPlatType cannot change the text a caller
// holds.
std::string UserManager::platType() const {
  platform::MutexLock lock(mutex_);
  return platType_;
}

void UserManager::setPlatType(const std::string& type) {
  platform::MutexLock lock(mutex_);
  platType_ = type;
}

void UserManager::userLogIn() {
  isLogin_ = true;
  // The type is read when the handler runs, so setPlatType has to come before the login
  // notification for the report to carry the new type.
  sendDeviceTokenReport(TokenManager::shareTokenManager().deviceTokenReport(platType()));
}

void UserManager::userLogOut() {
  auto& tokens = TokenManager::shareTokenManager();
  isLogin_ = false;
  tokens.deleteSavingToken();
  // Only the password goes; the account name stays in the keychain, and checkIsExistLocalUserData
  // needs both.
  deleteSavingUserPassword();
  NetConfiguration::sharedNetConfig().deleteCommonHTTPCookies();
  runOnMainAndWait([&] {
    userItem_->userID = tokens.getGuestId();
    userItem_->userName = tokens.getGuestName();
    userItem_->setMeck("0");
  });
  NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
  sendDeviceTokenReport(tokens.deviceTokenReport(platType()));
  // Posted after the record has become the guest's, so observers that read userItem() find the
  // guest and not the user who left.
  platform::NotificationCenter::defaultCenter().post(UserLogOutWithGestureIDNotification);
  Dispatch::toBackground([] { DataCenter::sharedDataCenter().clearCache(); });
}

void UserManager::saveTokenWithDictionary(const nlohmann::ordered_json& dict) {
  const std::string meck = JsonReading::text(dict, "meck");
  // The token is kept twice: on the live record here and through TokenManager below, from where
  // fillUserItemWithPreviousLoginStatus reads it back.
  runOnMainAndWait([&] { userItem_->setMeck(meck); });
  TokenManager::shareTokenManager().savingLoginToken(JsonReading::text(dict, "authtoken"), meck,
                                                     JsonReading::text(dict, "kuvkuv_authtoken"));
}

void UserManager::saveCurrentUserIdAndUserNameWithDictionary(const nlohmann::ordered_json& dict) {
  const std::string id = JsonReading::text(dict, "kuvkuv_id");
  const std::string name = JsonReading::text(dict, "kuvkuv_name");
  runOnMainAndWait([&] {
    userItem_->userID = id;
    userItem_->userName = name;
  });
  TokenManager::shareTokenManager().savingUserCurrentUid(id, name);
}

// Answers from the stored values, not from userItem_, which may hold a guest's id at that moment.
std::string UserManager::getSavingUserId() const { return TokenManager::shareTokenManager().getUserCurrentId(); }
std::string UserManager::getSavingUserName() const { return TokenManager::shareTokenManager().getUserCurrentName(); }

void UserManager::fillUserItemWithGuestStatus() {
  auto& tokens = TokenManager::shareTokenManager();
  std::string id = tokens.getGuestId();
  // A random id is made only when no guest id is stored; the name is tested separately, so either
  // can be reused without the other.
  if (id.empty()) id = tokens.getGuestIdWithRandom();
  std::string name = tokens.getGuestName();
  if (name.empty()) name = tokens.getGuestNickNameWithRandom();
  runOnMainAndWait([&] {
    userItem_->userID = id;
    userItem_->userName = name;
    userItem_->setMeck("0");
  });
}

// Restores id, name and token from storage but leaves isLogin_ alone: a filled record does not
// mean a logged-in user.
void UserManager::fillUserItemWithPreviousLoginStatus() {
  auto& tokens = TokenManager::shareTokenManager();
  const std::string id = tokens.getUserCurrentId();
  const std::string name = tokens.getUserCurrentName();
  const std::string meck = tokens.getKuvMeckToken();
  runOnMainAndWait([&] {
    userItem_->userID = id;
    userItem_->userName = name;
    userItem_->setMeck(meck);
  });
}

void UserManager::saveLoginTime(bool on) {
  if (!on) {
    defaults().removeObjectForKey(kLoginTime);
    return;
  }
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The text takes 9 bytes with its terminator, as in "08:05:09"; it holds local time without a
  // date.
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  defaults().setString(kLoginTime, text);
}

void UserManager::checkInstallationPackageHasUsed() {
  // The key's presence decides, not its value, so the deletions below are skipped on later runs
  // while the key remains.
  if (defaults().hasKey(kInstallationPackageHasUsed)) return;
  defaults().setBool(kInstallationPackageHasUsed, true);
  // Keychain items outlive a removed installation: a new one starts without them.
  deleteSavingUserAccount();
  deleteSavingUserPassword();
  TokenManager::shareTokenManager().deleteSavingToken();
}

bool UserManager::checkIsExistLocalUserData() const {
  const auto account = getSavingUserAccount();
  const auto password = getSavingUserPassword();
  return account && password;
}

void UserManager::savingUserAccount(const std::string& account, const std::string& password) {
  // With either one empty, neither is written, so a new account is never paired with an older
  // password.
  if (account.empty() || password.empty()) return;
  savingUserAccount(account);
  savingUserPassword(password);
}

void UserManager::savingUserAccount(const std::string& account) {
  // An empty account is ignored and does not erase the stored one; deleteSavingUserAccount does
  // that.
  if (!account.empty()) keychain().set(kKuvKuvSavingServerKey, kKuvKuvUserAccountKey, account);
}

void UserManager::savingUserPassword(const std::string& password) {
  if (!password.empty()) keychain().set(kKuvKuvSavingServerKey, kKuvKuvUserPasswordKey, password);
}

std::optional<std::string> UserManager::getSavingUserAccount() const {
  return keychain().get(kKuvKuvSavingServerKey, kKuvKuvUserAccountKey);
}

std::optional<std::string> UserManager::getSavingUserPassword() const {
  return keychain().get(kKuvKuvSavingServerKey, kKuvKuvUserPasswordKey);
}

void UserManager::deleteSavingUserAccount() { keychain().remove(kKuvKuvSavingServerKey, kKuvKuvUserAccountKey); }
void UserManager::deleteSavingUserPassword() { keychain().remove(kKuvKuvSavingServerKey, kKuvKuvUserPasswordKey); }

void UserManager::autoLogin() {
  // The exchange sets the flag and tests its old value in one step, so of two simultaneous calls
  // only one goes on. Both outcomes clear it again.
  if (isExecuteAutoLogin_.exchange(true)) return;
  auto& center = platform::NotificationCenter::defaultCenter();
  // Shared by missing credentials and a failed request. The flags are cleared before posting, so
  // observers already see the logged-out state. The logout notification leads to userLogOut, which
  // also deletes the saved password.
  auto fail = [this, &center](const ResponsePtr&) {
    isExecuteAutoLogin_ = false;
    isLogin_ = false;
    center.post(NSUserLogOutNoticication);
    center.post(NSUserLogInTokenIsOverdue);
  };
  const auto account = getSavingUserAccount();
  const auto password = getSavingUserPassword();
  if (!account || !password || account->empty() || password->empty()) {
    fail(nullptr);
    return;
  }
  UserCenterRequests::sendUserLoginRequestWithId(
      *account, *password, target_,
      [this, &center](const ResponsePtr&) {
        isExecuteAutoLogin_ = false;
        isLogin_ = true;
        center.post(UserLoginSuccessNotification);
      },
      fail);
}

void UserManager::resetForTesting() {
  isLogin_ = false;
  isExecuteAutoLogin_ = false;
  setPlatType("0");
  runOnMainAndWait([&] {
    userItem_->userID.clear();
    userItem_->userName.clear();
    userItem_->setMeck("");
    // Copied from a fresh UserItem so that it follows the default declared there; record fields
    // not named here keep their values.
    userItem_->isIAPPage = UserItem().isIAPPage;
  });
}
