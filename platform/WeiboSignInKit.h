#pragma once

#include <memory>
#include <string>
#include <vector>

namespace platform {

// An authorize request of the Weibo kit.
struct WBAuthorizeRequest {
  std::string redirectURI;
  std::string scope;
  bool hasUserInfo = false;
};

// A response of the Weibo kit. Only authorize responses carry the sign-in values.
struct WBBaseResponse {
  bool isAuthorizeResponse = true;
  int statusCode = 0;  // 0 success, -1 cancelled by the user
  std::string userID;
  std::string accessToken;
  double expirationDate = 0;  // seconds since 1970
};

// What the Weibo kit tells the receiver of an answer, on the main thread.
class WeiboSignInDelegate {
 public:
  virtual ~WeiboSignInDelegate() = default;
  virtual void didReceiveWeiboResponse(const WBBaseResponse& /*response*/) {}
};

// The Weibo sign-in kit as the client uses it.
class WeiboSignInKit {
 public:
  virtual ~WeiboSignInKit() = default;

  static std::shared_ptr<WeiboSignInKit> shared();
  static void setShared(std::shared_ptr<WeiboSignInKit> kit);

  virtual void enableDebugMode(bool on) = 0;
  virtual void registerApp(const std::string& appKey) = 0;
  virtual bool sendRequest(const WBAuthorizeRequest& request) = 0;
  // A URL that came back through the app's return scheme; the answer goes to `receiver`.
  virtual bool handleOpenURL(const std::string& url, std::weak_ptr<WeiboSignInDelegate> receiver) = 0;
};

// The stand-in on a device without Weibo: sends nothing and handles no URL.
class LocalWeiboSignInKit : public WeiboSignInKit {
 public:
  void enableDebugMode(bool) override {}
  void registerApp(const std::string&) override {}
  bool sendRequest(const WBAuthorizeRequest&) override { return false; }
  bool handleOpenURL(const std::string&, std::weak_ptr<WeiboSignInDelegate>) override { return false; }
};

// A kit for tests: records every call; answer() calls the receiver of the last URL.
class FakeWeiboSignInKit : public WeiboSignInKit {
 public:
  void enableDebugMode(bool on) override { debugModeCalls.push_back(on); }
  void registerApp(const std::string& appKey) override { registeredKeys.push_back(appKey); }
  bool sendRequest(const WBAuthorizeRequest& request) override {
    sentRequests.push_back(request);
    return true;
  }
  bool handleOpenURL(const std::string& url, std::weak_ptr<WeiboSignInDelegate> receiver) override {
    openedUrls.push_back(url);
    receiver_ = std::move(receiver);
    return handleAnswer;
  }
  void answer(const WBBaseResponse& response) {
    if (auto r = receiver_.lock()) r->didReceiveWeiboResponse(response);
  }

  std::vector<bool> debugModeCalls;
  std::vector<std::string> registeredKeys;
  std::vector<WBAuthorizeRequest> sentRequests;
  std::vector<std::string> openedUrls;
  bool handleAnswer = true;

 private:
  std::weak_ptr<WeiboSignInDelegate> receiver_;
};

}  // namespace platform
