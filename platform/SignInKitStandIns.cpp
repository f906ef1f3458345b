/*
 * Plays both halves of a QQ or Weibo login inside the process. An authorization draws a fresh
 * state and hands `ask` a callback, which packs the chosen account and that state into a return
 * URL. The URL leaves through returnToApp, and the login completes only when handleOpenURL
 * receives it, checks scheme and state, and reports to the delegate. Each kit has one pending
 * slot, so a newer authorization replaces an older one. An app id or key must be set first, or
 * both halves refuse.
 */
#include "platform/SignInKitStandIns.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "platform/MainThread.h"
#include "platform/ReturnURL.h"
#include "platform/Uuid.h"

namespace platform {

namespace {

// How long a stand-in session stays valid.
constexpr double kSessionSeconds = 90.0 * 24 * 3600;

// Bytes go through unsigned char because std::tolower is undefined for negative values, which
// non-ASCII bytes have where char is signed.
std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

double nowSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// One authorization waiting for its return URL.
struct PendingSignIn {
  std::string state;
  bool waiting = false;

  // Calling this again while waiting overwrites the state, so the answer to the earlier
  // authorization no longer matches.
  std::string begin() {
    state = Uuid::generate();
    waiting = true;
    return state;
  }
  // Whether `url` is the answer to the waiting authorization; it ends the wait when it is.
  bool takes(const ReturnURL& url) {
    // A mismatch leaves the wait open, so an unrelated or outdated URL does not use up the real
    // answer. A match closes it, so the same URL is refused a second time.
    if (!waiting || url.field("state") != state) return false;
    waiting = false;
    state.clear();
    return true;
  }
};

class StandInQQKit : public QQSignInKit, public std::enable_shared_from_this<StandInQQKit> {
 public:
  explicit StandInQQKit(SignInStandIn standIn) : standIn_(std::move(standIn)) {}

  [[nodiscard]] bool isQQInstalled() const override { return true; }
  void createSession(const std::string& appId, std::weak_ptr<QQSignInDelegate> delegate) override {
    KUV_ASSERT_MAIN_THREAD();
    appId_ = appId;
    delegate_ = std::move(delegate);
  }
  bool hasSession() const override { return !appId_.empty(); }

  bool authorize(const std::vector<std::string>&, bool) override {
    KUV_ASSERT_MAIN_THREAD();
    // Refused before a state is drawn, so a failed call leaves an authorization that is already
    // waiting untouched.
    if (appId_.empty() || !standIn_.ask || !standIn_.returnToApp) return false;
    const std::string state = pending_.begin();
    // handleOpenURL compares schemes in lower case too, so an app id "10AB" gives "tencent10ab"
    // and still matches.
    const std::string scheme = lower("tencent" + appId_);
    // The answer may come after the kit is gone, hence the weak pointer. Scheme and state are
    // copies: a late answer carries the state it was asked with, and is refused if another
    // authorize() has run since.
    standIn_.ask("QQ", [weak = weak_from_this(), scheme, state](std::optional<std::string> account) {
      const auto self = weak.lock();
      if (!self) return;
      ReturnURL url{scheme, "qzapp", {{"state", state}}};
      // No account means cancelled. An empty account adds no field at all, which handleOpenURL
      // reports as a failure that was not a cancellation.
      if (!account) {
        url.fields["cancelled"] = "1";
      } else if (!account->empty()) {
        url.fields["openid"] = *account;
        url.fields["access_token"] = Uuid::generate();
        // A lifetime, not a date: 90 * 24 * 3600 = 7776000 seconds, counted from when the URL is
        // handled.
        url.fields["expires_in"] = std::to_string(static_cast<int64_t>(kSessionSeconds));
      }
      self->standIn_.returnToApp(url.text());
    });
    return true;
  }

  std::string accessToken() const override { return token_; }
  std::string openId() const override { return openId_; }
  double expirationDate() const override { return expiry_; }

  bool handleOpenURL(const std::string& text) override {
    KUV_ASSERT_MAIN_THREAD();
    const auto url = ReturnURL::parse(text);
    // takes() stands last because it ends the wait; a URL with the wrong scheme must not get that
    // far.
    if (appId_.empty() || !url || lower(url->scheme) != lower("tencent" + appId_) || !pending_.takes(*url)) {
      return false;
    }
    // These are overwritten by a failed or cancelled answer as well, so an earlier login's token
    // does not outlive it.
    token_ = url->field("access_token");
    openId_ = url->field("openid");
    // Turns the lifetime into seconds since the epoch; without a token it is 0.
    expiry_ = token_.empty() ? 0 : nowSeconds() + std::strtod(url->field("expires_in").c_str(), nullptr);
    const auto delegate = delegate_.lock();
    // The URL was accepted and its state spent, so the result is true even with nobody left to
    // tell.
    if (!delegate) return true;
    if (!token_.empty() && !openId_.empty()) {
      delegate->tencentDidLogin();
    } else {
      delegate->tencentDidNotLogin(url->field("cancelled") == "1");
    }
    return true;
  }

 private:
  SignInStandIn standIn_;
  std::string appId_;
  std::weak_ptr<QQSignInDelegate> delegate_;
  PendingSignIn pending_;
  std::string token_;
  std::string openId_;
  double expiry_ = 0;
};

class StandInWeiboKit : public WeiboSignInKit, public std::enable_shared_from_this<StandInWeiboKit> {
 public:
  explicit StandInWeiboKit(SignInStandIn standIn) : standIn_(std::move(standIn)) {}

  void enableDebugMode(bool) override {}
  void registerApp(const std::string& appKey) override {
    KUV_ASSERT_MAIN_THREAD();
    appKey_ = appKey;
  }

  bool sendRequest(const WBAuthorizeRequest&) override {
    KUV_ASSERT_MAIN_THREAD();
    if (appKey_.empty() || !standIn_.ask || !standIn_.returnToApp) return false;
    const std::string state = pending_.begin();
    const std::string scheme = "wb" + appKey_;
    standIn_.ask("微博", [weak = weak_from_this(), scheme, state](std::optional<std::string> account) {
      const auto self = weak.lock();
      if (!self) return;
      ReturnURL url{scheme, "response", {{"state", state}}};
      if (!account) {
        // Cancelled; handleOpenURL passes the code on to the receiver unchanged.
        url.fields["statusCode"] = "-1";
      } else if (account->empty()) {
        url.fields["statusCode"] = "-3";  // refused: no account
      } else {
        url.fields["statusCode"] = "0";
        url.fields["userID"] = *account;
        url.fields["accessToken"] = Uuid::generate();
        // An absolute time in whole seconds, unlike the QQ lifetime, so handleOpenURL passes it on
        // without adding the current time.
        url.fields["expirationDate"] = std::to_string(static_cast<int64_t>(nowSeconds() + kSessionSeconds));
      }
      self->standIn_.returnToApp(url.text());
    });
    return true;
  }

  bool handleOpenURL(const std::string& text, std::weak_ptr<WeiboSignInDelegate> receiver) override {
    KUV_ASSERT_MAIN_THREAD();
    const auto url = ReturnURL::parse(text);
    // As in the QQ kit, the state is tested last so that only a URL with the right scheme can end
    // the wait.
    if (appKey_.empty() || !url || lower(url->scheme) != lower("wb" + appKey_) || !pending_.takes(*url)) return false;
    WBBaseResponse response;
    response.statusCode = std::atoi(url->field("statusCode").c_str());
    response.userID = url->field("userID");
    response.accessToken = url->field("accessToken");
    response.expirationDate = std::strtod(url->field("expirationDate").c_str(), nullptr);
    if (const auto r = receiver.lock()) r->didReceiveWeiboResponse(response);
    return true;
  }

 private:
  SignInStandIn standIn_;
  std::string appKey_;
  PendingSignIn pending_;
};

}  // namespace

std::shared_ptr<QQSignInKit> makeStandInQQKit(SignInStandIn standIn) {
  return std::make_shared<StandInQQKit>(std::move(standIn));
}

std::shared_ptr<WeiboSignInKit> makeStandInWeiboKit(SignInStandIn standIn) {
  return std::make_shared<StandInWeiboKit>(std::move(standIn));
}

}  // namespace platform
