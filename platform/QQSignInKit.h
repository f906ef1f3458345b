#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Mutex.h"

namespace platform {

// What the QQ sign-in kit tells its delegate, on the main thread.
class QQSignInDelegate {
 public:
  virtual ~QQSignInDelegate() = default;
  virtual void tencentDidLogin() {}
  virtual void tencentDidNotLogin(bool /*cancelled*/) {}
};

// The QQ open platform's sign-in kit as the client uses it: an authorization session made
// with the app id, an authorize call, the session's answers and the return URL handler.
class QQSignInKit {
 public:
  virtual ~QQSignInKit() = default;

  // The kit in use (a stand-in that has no QQ app to ask unless one is set).
  static std::shared_ptr<QQSignInKit> shared();
  static void setShared(std::shared_ptr<QQSignInKit> kit);

  // Whether the QQ application is installed (the hub offers QQ only then).
  [[nodiscard]] virtual bool isQQInstalled() const { return false; }
  // Makes the authorization session for the app id, with its delegate.
  virtual void createSession(const std::string& appId, std::weak_ptr<QQSignInDelegate> delegate) = 0;
  virtual bool hasSession() const = 0;
  // Asks the user (by the QQ app or the kit's page, or the system browser).
  virtual bool authorize(const std::vector<std::string>& permissions, bool inSafari) = 0;
  // The session's answers after a finished login.
  virtual std::string accessToken() const = 0;
  virtual std::string openId() const = 0;
  virtual double expirationDate() const = 0;  // seconds since 1970
  // A URL that came back through the app's return scheme.
  virtual bool handleOpenURL(const std::string& url) = 0;
};

// The stand-in on a device without QQ: every authorization ends unfinished, not cancelled.
class LocalQQSignInKit : public QQSignInKit {
 public:
  void createSession(const std::string& appId, std::weak_ptr<QQSignInDelegate> delegate) override;
  bool hasSession() const override;
  bool authorize(const std::vector<std::string>& permissions, bool inSafari) override;
  std::string accessToken() const override { return {}; }
  std::string openId() const override { return {}; }
  double expirationDate() const override { return 0; }
  bool handleOpenURL(const std::string& url) override;

 private:
  mutable platform::Mutex mutex_;
  bool hasSession_ GUARDED_BY(mutex_) = false;
  std::weak_ptr<QQSignInDelegate> delegate_ GUARDED_BY(mutex_);
};

// A kit for tests: records every call and answers when told to.
class FakeQQSignInKit : public QQSignInKit {
 public:
  [[nodiscard]] bool isQQInstalled() const override { return installed; }
  void createSession(const std::string& appId, std::weak_ptr<QQSignInDelegate> delegate) override;
  bool hasSession() const override { return sessionsCreated > 0; }
  bool authorize(const std::vector<std::string>& permissions, bool inSafari) override;
  std::string accessToken() const override { return token; }
  std::string openId() const override { return openid; }
  double expirationDate() const override { return expiry; }
  bool handleOpenURL(const std::string& url) override;

  // Answers as the kit would, on the calling thread.
  void finishLogin();
  void failLogin(bool cancelled);

  int sessionsCreated = 0;
  std::string sessionAppId;
  std::vector<std::vector<std::string>> authorizeCalls;
  std::vector<bool> authorizeInSafari;
  std::vector<std::string> openedUrls;
  std::string token;
  std::string openid;
  double expiry = 0;
  bool handleAnswer = true;
  bool installed = true;

 private:
  std::weak_ptr<QQSignInDelegate> delegate_;
};

}  // namespace platform
