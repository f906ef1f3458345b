// The shared sign-in kits and the stand-ins' behaviour.
#include <mutex>

#include "platform/Mutex.h"
#include "platform/QQSignInKit.h"
#include "platform/RunLoop.h"
#include "platform/WeiboSignInKit.h"

namespace platform {

namespace {
// Guards the two pointers, not the kits behind them.
platform::Mutex g_kitsMutex;
std::shared_ptr<QQSignInKit> g_qq;
std::shared_ptr<WeiboSignInKit> g_weibo;
}  // namespace

std::shared_ptr<QQSignInKit> QQSignInKit::shared() {
  platform::MutexLock lock(g_kitsMutex);
  // Made on first use, and again after setShared(nullptr), so callers never get null.
  if (!g_qq) g_qq = std::make_shared<LocalQQSignInKit>();
  return g_qq;
}

void QQSignInKit::setShared(std::shared_ptr<QQSignInKit> kit) {
  platform::MutexLock lock(g_kitsMutex);
  // Callers that already hold the former kit keep it alive and go on using it; only later shared()
  // calls see the new one.
  g_qq = std::move(kit);
}

std::shared_ptr<WeiboSignInKit> WeiboSignInKit::shared() {
  platform::MutexLock lock(g_kitsMutex);
  if (!g_weibo) g_weibo = std::make_shared<LocalWeiboSignInKit>();
  return g_weibo;
}

void WeiboSignInKit::setShared(std::shared_ptr<WeiboSignInKit> kit) {
  platform::MutexLock lock(g_kitsMutex);
  g_weibo = std::move(kit);
}

void LocalQQSignInKit::createSession(const std::string&, std::weak_ptr<QQSignInDelegate> delegate) {
  platform::MutexLock lock(mutex_);
  // The session counts as present from here on, whatever the app id and even if the delegate is
  // already gone.
  hasSession_ = true;
  delegate_ = std::move(delegate);
}

bool LocalQQSignInKit::hasSession() const {
  platform::MutexLock lock(mutex_);
  return hasSession_;
}

bool LocalQQSignInKit::authorize(const std::vector<std::string>&, bool) {
  std::weak_ptr<QQSignInDelegate> delegate;
  {
    // The delegate is copied under the lock so the posted task needs neither the lock nor this
    // object; a later createSession() does not redirect the report.
    platform::MutexLock lock(mutex_);
    delegate = delegate_;
  }
  // No QQ app to ask: the login ends unfinished, in a later turn.
  RunLoop::main().postAsync([delegate] {
    // False: the login was not cancelled by the user.
    if (auto d = delegate.lock()) d->tencentDidNotLogin(false);
  });
  // True only means the attempt began; its failure arrives through the delegate.
  return true;
}

bool LocalQQSignInKit::handleOpenURL(const std::string&) { return false; }

void FakeQQSignInKit::createSession(const std::string& appId, std::weak_ptr<QQSignInDelegate> delegate) {
  ++sessionsCreated;
  sessionAppId = appId;
  delegate_ = std::move(delegate);
}

bool FakeQQSignInKit::authorize(const std::vector<std::string>& permissions, bool inSafari) {
  // Both lists grow together, so equal indexes describe the same call. Nothing is reported until
  // finishLogin() or failLogin() is called.
  authorizeCalls.push_back(permissions);
  authorizeInSafari.push_back(inSafari);
  return true;
}

bool FakeQQSignInKit::handleOpenURL(const std::string& url) {
  openedUrls.push_back(url);
  return handleAnswer;
}

void FakeQQSignInKit::finishLogin() {
  if (auto d = delegate_.lock()) d->tencentDidLogin();
}

void FakeQQSignInKit::failLogin(bool cancelled) {
  if (auto d = delegate_.lock()) d->tencentDidNotLogin(cancelled);
}

}  // namespace platform
