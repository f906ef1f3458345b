#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/Mutex.h"

class UserItem;

inline constexpr char UserLoginSuccessNotification[] = "UserLoginSuccessNotification";
inline constexpr char NSUserLogOutNoticication[] = "NSUserLogOutNoticication";
inline constexpr char UserLogOutWithGestureIDNotification[] = "UserLogOutWithGestureIDNotification";
inline constexpr char InitRequestSuccessNotification[] = "InitRequestSuccessNotification";
inline constexpr char UserSubscribedListChangedNotification[] = "UserSubscribedListChangedNotification";
inline constexpr char UserAddSubscribedNotification[] = "UserAddSubscribedNotification";
inline constexpr char UserDeleteSubscribedNotification[] = "UserDeleteSubscribedNotification";
inline constexpr char NSUserLogInTokenIsOverdue[] = "NSUserLogInTokenIsOverdue";

inline constexpr char kKuvKuvUserAccountKey[] = "kKuvKuvUserAccountKey";
inline constexpr char kKuvKuvUserPasswordKey[] = "kKuvKuvUserPasswordKey";
inline constexpr char kInstallationPackageHasUsed[] = "kInstallationPackageHasUsed";

// Who is using the client: a logged-in user or a guest. Owns the current UserItem (one
// object for the whole run, changed in place), the login flag, the login type of the
// push-token reports and the saved account and password in the keychain.
//
// The current user is changed only on the main thread: reply parsers on worker threads
// hand their changes to the main thread and wait for them, so the change is complete
// before the caller's callback runs and main-thread readers never race a parser.
class UserManager {
 public:
  static UserManager& shareUserManager();
  UserManager(const UserManager&) = delete;
  UserManager& operator=(const UserManager&) = delete;

  std::shared_ptr<UserItem> userItem() const { return userItem_; }
  bool isLogin() const { return isLogin_.load(); }
  void setIsLogin(bool on) { isLogin_.store(on); }
  std::string platType() const;
  void setPlatType(const std::string& type);
  bool isExecuteAutoLogin() const { return isExecuteAutoLogin_.load(); }

  // Handlers of UserLoginSuccessNotification and NSUserLogOutNoticication.
  void userLogIn();
  void userLogOut();

  // From the content of a login reply: the meck token on the current user and the
  // three tokens in the keychain.
  void saveTokenWithDictionary(const nlohmann::ordered_json& dict);
  // From the content of a login or profile reply: id and name of the current user, stored.
  void saveCurrentUserIdAndUserNameWithDictionary(const nlohmann::ordered_json& dict);
  std::string getSavingUserId() const;
  std::string getSavingUserName() const;

  void fillUserItemWithGuestStatus();
  void fillUserItemWithPreviousLoginStatus();
  // YES: "loginTime" = now as "HH:mm:ss"; NO: removes it.
  void saveLoginTime(bool on);
  void checkInstallationPackageHasUsed();

  // Both a saved account and a saved password.
  bool checkIsExistLocalUserData() const;
  // Writes both only when both are given (not empty).
  void savingUserAccount(const std::string& account, const std::string& password);
  void savingUserAccount(const std::string& account);
  void savingUserPassword(const std::string& password);
  std::optional<std::string> getSavingUserAccount() const;
  std::optional<std::string> getSavingUserPassword() const;
  void deleteSavingUserAccount();
  void deleteSavingUserPassword();

  // The account login with the saved account and password; nothing calls it.
  void autoLogin();

  // Back to the state of a new run (guest, not logged in, type "0"): for tests.
  void resetForTesting();

 private:
  UserManager();

  std::shared_ptr<UserItem> userItem_;
  std::shared_ptr<int> target_;  // the weak target of this manager's own requests
  std::atomic<bool> isLogin_{false};
  std::atomic<bool> isExecuteAutoLogin_{false};
  mutable platform::Mutex mutex_;
  std::string platType_ GUARDED_BY(mutex_) = "0";
};

// Runs `task` on the main thread and waits for it; inline when already there or when
// the main loop no longer runs.
void runOnMainAndWait(const std::function<void()>& task);
