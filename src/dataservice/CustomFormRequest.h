#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataservice/HTTPCookieStorage.h"
#include "dataservice/StringDict.h"
#include "platform/Mutex.h"

class ResponseCache;

// One HTTP exchange run synchronously on the calling thread through libcurl: a GET, or
// a POST with a URL-encoded or multipart form. No cookies are kept, TLS peers are
// verified. The connection is kept open afterwards for the calling thread's next request to
// the same host (each thread keeps its own). A body larger than ReplyLimits' size
// stops the transfer, and only a body the data service can read is stored in the cache.
// cancel() may come from any thread and ends the exchange as cancelled.
class CustomFormRequest {
 public:
  enum class Failure {
    None,
    ConnectionFailure,  // with a system error: refused, unresolved, TLS, send failure
    RequestTimedOut,
    Authentication,
    RequestCancelled,
    UnableToCreateRequest,
    InternalConnection,  // the connection could not be started
    ApplyCredentials,
    FileManagement,
    TooMuchRedirection,
    Internal,
    ConnectionBroke,  // the connection broke without a system error
    ReplyTooLarge,    // the body grew past ReplyLimits' size; the transfer was stopped
  };

  // What the response cache does for this exchange (GETs only).
  struct CacheSettings {
    ResponseCache* cache = nullptr;     // none: no cache attached
    bool answerFreshFromStore = false;  // answer from a fresh stored reply without asking
    bool sendValidators = false;        // If-None-Match / If-Modified-Since from the stored reply
    bool fallbackOnFailure = false;     // a failed exchange is answered by the stored reply
    bool store = false;
    bool permanent = true;
    double freshness = 0;
  };

  static std::shared_ptr<CustomFormRequest> requestWithURL(const std::string& url, int64_t requestID, int64_t timeOut);
  explicit CustomFormRequest(std::string url, int64_t requestID, int64_t timeOut);
  CustomFormRequest(const CustomFormRequest&) = delete;
  CustomFormRequest& operator=(const CustomFormRequest&) = delete;

  void addPostDict(const StringDict& fields);
  void addRequestHeaderDict(const StringDict& headers);
  void addFileData(const std::string& key, const std::vector<uint8_t>& data);
  void addFilePath(const std::string& key, const std::string& path);
  void setCacheSettings(const CacheSettings& settings) { cache_ = settings; }
  // A time-out finer than the constructor's whole seconds (at least 1 ms).
  void setTimeOutMilliseconds(int64_t ms) { timeOutMs_ = ms < 1 ? 1 : ms; }
  // The largest body accepted instead of ReplyLimits' size (pictures are larger than replies).
  void setMaxReplyBytes(size_t bytes) { maxReplyBytes_ = bytes; }
  // Where the body goes instead of memory (a file download): each piece as it arrives, on the
  // exchange's thread; answering false stops the transfer as a file failure. Such a request asks
  // for no content coding, so that byte ranges count the file's own bytes (set no cache with it).
  using BodyWriter = std::function<bool(std::string_view piece)>;
  void setBodyWriter(BodyWriter writer) { bodyWriter_ = std::move(writer); }
  // Whether a redirect is followed here (at most 5, http and https only; the default). A caller
  // that checks each hop itself turns it off and reads redirectUrl() of a 3xx reply.
  void setFollowsRedirects(bool follows) { followsRedirects_ = follows; }

  // Runs the exchange on this thread until a reply, a failure or a cancellation.
  void startSynchronous();
  void cancel();

  int64_t theRequestID() const { return requestID_; }
  const std::string& url() const { return url_; }
  Failure failure() const { return failure_; }
  int responseStatusCode() const { return status_; }
  const std::string& responseData() const { return body_; }
  const StringDict& responseHeaders() const { return headers_; }
  // The absolute address a redirect reply points to (when redirects are not followed), else "".
  [[nodiscard]] const std::string& redirectUrl() const { return redirectUrl_; }
  bool didUseCachedResponse() const { return usedCache_; }
  // Name to value of the reply's cookies; a later cookie of the same name wins.
  StringDict responseCookiesAsDictionary() const;
  std::string responseCookieValueForKey(const std::string& name) const;
  // Cookies this request sends in its Cookie header, to a host in the cookie's domain.
  // The shared cookie store is never read; these are the request's own.
  const std::vector<HTTPCookie>& requestCookies() const { return requestCookies_; }
  // Nothing when the value or the name is empty; otherwise replaces a request cookie of that
  // name by one with the value, the domain, the path "/" and an expiry an hour from now.
  void addRequestCookieValue(const std::string& value, const std::string& name, const std::string& domain);
  // Removes the first request cookie of that name.
  void removeCookieForKey(const std::string& name);
  // Nothing for an empty list; otherwise removes the first request cookie of each name in
  // the list and appends the list.
  void addRequestCookies(const std::vector<HTTPCookie>& cookies);
  // The Cookie header for this request's host: "name=value" of each matching request cookie,
  // joined by "; "; a cookie whose name or value could break the header is left out.
  std::string requestCookieHeader() const;

  // The method that went out: "GET" or "POST".
  const std::string& requestMethod() const { return method_; }

 private:
  void perform();
  void answerFromStore(const std::string& body, int status);

  std::string url_;
  int64_t requestID_;
  int64_t timeOutMs_;
  StringDict fields_;
  StringDict requestHeaders_;
  std::optional<std::string> fileKey_;
  std::optional<std::vector<uint8_t>> fileData_;
  std::optional<std::string> filePath_;
  CacheSettings cache_;
  std::optional<size_t> maxReplyBytes_;
  BodyWriter bodyWriter_;
  bool followsRedirects_ = true;

  std::atomic<bool> cancelled_{false};
  platform::Mutex wakeMutex_;
  void* multi_ GUARDED_BY(wakeMutex_) = nullptr;  // the live CURLM while running, for cancel()

  Failure failure_ = Failure::None;
  int status_ = 0;
  std::string body_;
  StringDict headers_;
  std::string redirectUrl_;
  std::vector<std::pair<std::string, std::string>> cookies_;
  std::vector<HTTPCookie> requestCookies_;
  bool usedCache_ = false;
  std::string method_ = "GET";
};
