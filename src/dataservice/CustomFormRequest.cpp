/*
 * Runs one HTTP exchange with libcurl on the calling thread, with an optional reply store around
 * it. startSynchronous answers from the store or calls perform, which records the body, status,
 * headers, cookies and a failure class; afterwards the reply may be stored, or a stored one may
 * take its place. libcurl's callbacks write through small sink structs on perform's stack. The
 * curl handles belong to the thread, while cancel may come from another one and touches only the
 * cancel flag and the multi handle pointer guarded by wakeMutex_. Fields, headers and files have
 * to be set before the start.
 */
#include "dataservice/CustomFormRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>

#include "dataservice/DataParser.h"
#include "dataservice/HttpTimeOutScale.h"
#include "dataservice/ReplyLimits.h"
#include "dataservice/ResponseCache.h"
#include "foundation/PercentEncoding.h"

namespace {

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

// libcurl's global set-up must come before its other calls; the local static runs it once even
// when several threads start together.
void ensureCurl() { static CurlGlobal once; }

struct EasyCloser {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct MultiCloser {
  void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistCloser {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
struct MimeCloser {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// Each thread that runs requests keeps one multi handle for its life: its connection cache
// holds the connections of finished requests open (HTTP keep-alive), so the thread's next
// request to the same host skips the TCP (and TLS) set-up. Per thread, because libcurl does
// not support sharing a connection cache between threads that run transfers at once.
CURLM* threadMultiHandle() {
  thread_local const std::unique_ptr<CURLM, MultiCloser> multi(curl_multi_init());
  return multi.get();
}

// The thread's transfer handle, made once and reset to the defaults for each exchange (a fresh
// handle per exchange cost an allocation of several kilobytes and its set-up on every request).
// An exchange started while the thread's handle is in use (from a body writer) gets its own.
class ThreadEasyHandle {
 public:
  ThreadEasyHandle() {
    thread_local const std::unique_ptr<CURL, EasyCloser> kept(curl_easy_init());
    thread_local bool inUse = false;
    if (kept && !inUse) {
      // The reset drops the options of the previous exchange, among them pointers to its sinks and
      // lists that no longer exist.
      curl_easy_reset(kept.get());
      handle_ = kept.get();
      inUse_ = &inUse;
      inUse = true;
    } else {
      own_.reset(curl_easy_init());
      handle_ = own_.get();
    }
  }
  ~ThreadEasyHandle() {
    // inUse_ is set only for the borrowed handle. An inner exchange with its own handle therefore
    // leaves the flag alone, and the outer one stays protected.
    if (inUse_) *inUse_ = false;
  }
  ThreadEasyHandle(const ThreadEasyHandle&) = delete;
  ThreadEasyHandle& operator=(const ThreadEasyHandle&) = delete;
  [[nodiscard]] CURL* get() const { return handle_; }

 private:
  std::unique_ptr<CURL, EasyCloser> own_;
  CURL* handle_ = nullptr;
  bool* inUse_ = nullptr;
};

// The two flags record why onBody stopped, since libcurl reports both cases with the same code.
struct BodySink {
  std::string* body;
  size_t limit;
  bool tooLarge = false;
  // A download's file instead of `body`.
  const CustomFormRequest::BodyWriter* writer = nullptr;
  size_t written = 0;
  bool writeFailed = false;
};

// Answering fewer bytes than given makes libcurl stop the transfer (CURLE_WRITE_ERROR).
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const size_t n = size * count;
  const size_t held = sink->writer ? sink->written : sink->body->size();
  // Compares with the room left and avoids a sum that could overflow; the min keeps the
  // subtraction from wrapping. With a limit of 100 and 90 held, the room is 10: a block of 10 is
  // taken and one of 20 stops the transfer.
  if (n > sink->limit - std::min(sink->limit, held)) {
    sink->tooLarge = true;
    return 0;
  }
  if (sink->writer) {
    if (!(*sink->writer)(std::string_view(data, n))) {
      sink->writeFailed = true;
      return 0;
    }
    sink->written += n;
    return n;
  }
  sink->body->append(data, n);
  return n;
}

struct HeaderSink {
  StringDict* headers;
  std::vector<std::pair<std::string, std::string>>* cookies;
};

std::string trim(std::string s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<HeaderSink*>(user);
  const std::string line(data, size * count);
  if (line.rfind("HTTP/", 0) == 0) {  // a new reply (after a redirect or a 100) starts afresh
    *sink->headers = StringDict();
    sink->cookies->clear();
    return size * count;
  }
  const auto colon = line.find(':');
  // The blank line that ends the headers comes through here. Lines that are not used still report
  // their full size, because a smaller number would abort the transfer.
  if (colon == std::string::npos) return size * count;
  const std::string name = trim(line.substr(0, colon));
  const std::string value = trim(line.substr(colon + 1));
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (lower == "set-cookie") {
    // Keeps the part before the first ";" and splits it at the first "=": "sid=a=b; Path=/" gives
    // the name "sid" and the value "a=b".
    const std::string pair = value.substr(0, value.find(';'));
    const auto eq = pair.find('=');
    if (eq != std::string::npos) sink->cookies->emplace_back(trim(pair.substr(0, eq)), trim(pair.substr(eq + 1)));
  }
  const std::string* existing = sink->headers->find(name);
  // Repeated headers are joined, so "no-cache" and then "no-store" become "no-cache, no-store".
  sink->headers->set(name, existing ? *existing + ", " + value : value);
  return size * count;
}

// HTTP header names ignore case, so each stored name is lowered before comparing; `lowerName` must
// already be in lower case.
std::optional<std::string> headerValue(const StringDict& headers, const std::string& lowerName) {
  for (const auto& [k, v] : headers) {
    std::string lower = k;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    if (lower == lowerName) return v;
  }
  return std::nullopt;
}

CustomFormRequest::Failure failureOf(CURLcode code, int status) {
  using F = CustomFormRequest::Failure;
  switch (code) {
    case CURLE_OK:
      return F::None;
    case CURLE_OPERATION_TIMEDOUT:
      return F::RequestTimedOut;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SEND_ERROR:
      return F::ConnectionFailure;
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_ACCESS_DENIED:
      return F::Authentication;
    case CURLE_ABORTED_BY_CALLBACK:
      return F::RequestCancelled;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
      return F::UnableToCreateRequest;
    case CURLE_FAILED_INIT:
      return F::InternalConnection;
    case CURLE_READ_ERROR:
    case CURLE_FILE_COULDNT_READ_FILE:
    case CURLE_WRITE_ERROR:
      return F::FileManagement;
    case CURLE_TOO_MANY_REDIRECTS:
      return F::TooMuchRedirection;
    case CURLE_FILESIZE_EXCEEDED:
      return F::ReplyTooLarge;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
      // For a receive error the status decides: with 200 a reply had begun and the connection
      // broke, with 0 nothing had come and it counts as a connection failure.
      return status > 0 || code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE ? F::ConnectionBroke
                                                                                   : F::ConnectionFailure;
    default:
      return F::Internal;
  }
}

}  // namespace

std::shared_ptr<CustomFormRequest> CustomFormRequest::requestWithURL(const std::string& url, int64_t requestID,
                                                                     int64_t timeOut) {
  return std::make_shared<CustomFormRequest>(url, requestID, timeOut);
}

// The time-out is given in seconds and kept in milliseconds, with one second as the minimum: 0
// becomes 1000 and 30 becomes 30000.
CustomFormRequest::CustomFormRequest(std::string url, int64_t requestID, int64_t timeOut)
    : url_(std::move(url)), requestID_(requestID), timeOutMs_(std::max<int64_t>(timeOut, 1) * 1000) {}

void CustomFormRequest::addPostDict(const StringDict& fields) {
  for (const auto& [k, v] : fields) fields_.set(k, v);
}

void CustomFormRequest::addRequestHeaderDict(const StringDict& headers) {
  for (const auto& [k, v] : headers) requestHeaders_.set(k, v);
}

void CustomFormRequest::addFileData(const std::string& key, const std::vector<uint8_t>& data) {
  fileKey_ = key;
  fileData_ = data;
}

void CustomFormRequest::addFilePath(const std::string& key, const std::string& path) {
  // Data and path share one key, so when both are set the later call names both parts.
  fileKey_ = key;
  filePath_ = path;
}

void CustomFormRequest::cancel() {
  // The flag is set before the lock is taken, so a request that has not started yet sees it too.
  // The wakeup only cuts short a wait in progress, and the lock keeps the handle from being
  // withdrawn during the call.
  cancelled_ = true;
  platform::MutexLock lock(wakeMutex_);
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

StringDict CustomFormRequest::responseCookiesAsDictionary() const {
  StringDict out;
  for (const auto& [k, v] : cookies_) out.set(k, v);
  return out;
}

std::string CustomFormRequest::responseCookieValueForKey(const std::string& name) const {
  return responseCookiesAsDictionary().valueOr(name);
}

void CustomFormRequest::answerFromStore(const std::string& body, int status) {
  // Clearing the failure makes a stored answer look like a normal success; usedCache_ tells the
  // two apart.
  failure_ = Failure::None;
  body_ = body;
  status_ = status;
  usedCache_ = true;
}

void CustomFormRequest::startSynchronous() {
  std::optional<ResponseCache::Stored> stored;
  if (cache_.cache) {
    stored = cache_.cache->storedResponse(url_);
    if (stored && cache_.answerFreshFromStore && ResponseCache::isFresh(*stored, ResponseCache::now())) {
      answerFromStore(stored->body, stored->status);
      return;
    }
    if (stored && cache_.sendValidators) {
      // With these validators the server can answer 304 without a body when the stored reply is
      // still current.
      if (auto etag = headerValue(stored->headers, "etag")) requestHeaders_.set("If-None-Match", *etag);
      if (auto modified = headerValue(stored->headers, "last-modified"))
        requestHeaders_.set("If-Modified-Since", *modified);
    }
  }
  perform();
  if (!cache_.cache) return;
  if (failure_ != Failure::None) {
    // A cancelled request stays cancelled, because its caller no longer wants an answer. Other
    // failures fall back to the stored body, reported with status 200.
    if (failure_ != Failure::RequestCancelled && cache_.fallbackOnFailure && stored) answerFromStore(stored->body, 200);
    return;
  }
  // The stored body is used and its expiry renewed, while status_ stays 304.
  if (status_ == 304 && stored) {
    body_ = stored->body;
    usedCache_ = true;
    cache_.cache->renewExpiry(url_, cache_.freshness);
    return;
  }
  // A reply the data service refuses to read is never kept: it would fail again at every
  // later read.
  if (cache_.store && ResponseCache::shouldStore(status_, headers_, body_) &&
      DataParser::refusalOf(body_) == ReplyRefusal::kNone) {
    cache_.cache->store(url_, cache_.permanent, body_, headers_, status_, cache_.freshness);
  }
}

void CustomFormRequest::perform() {
  ensureCurl();
  // A request cancelled before its start ends here without touching the network.
  if (cancelled_) {
    failure_ = Failure::RequestCancelled;
    return;
  }
  const ThreadEasyHandle easy;
  CURLM* const multi = threadMultiHandle();
  if (!easy.get() || !multi) {
    failure_ = Failure::InternalConnection;
    return;
  }
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
  // Keeps libcurl from using signals for time-outs, which is needed when several threads run
  // transfers.
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(HttpTimeOutScale::scaled(timeOutMs_)));
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, followsRedirects_ ? 1L : 0L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  // gzip and deflate, decoded for us; a file keeps its own bytes (ranges count those).
  if (!bodyWriter_) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  const size_t maxBytes = maxReplyBytes_.value_or(ReplyLimits::shared().maxReplyBytes());
  // The count in onBody also covers replies that declare no length or grow when decompressed.
  BodySink body{&body_, maxBytes};
  if (bodyWriter_) body.writer = &bodyWriter_;
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &body);
  // A declared length over the limit ends the exchange before the body comes.
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
  HeaderSink sink{&headers_, &cookies_};
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &sink);

  std::unique_ptr<curl_slist, SlistCloser> headerList;
  for (const auto& [k, v] : requestHeaders_) {
    // A header value never carries a line break into the request.
    if (k.find_first_of("\r\n:") != std::string::npos || v.find_first_of("\r\n") != std::string::npos) continue;
    // libcurl sends a header with an empty value only when it is written "Name;"; "Name:" would
    // remove the header instead.
    const std::string line = v.empty() ? k + ";" : k + ": " + v;
    curl_slist* grown = curl_slist_append(headerList.get(), line.c_str());
    if (!grown) continue;
    // Appending returns the head of the same list, so ownership is released first; a plain reset
    // would free the list just extended. When appending fails, the old list is still owned and
    // that header is left out.
    headerList.release();
    headerList.reset(grown);
  }
  if (headerList) curl_easy_setopt(e, CURLOPT_HTTPHEADER, headerList.get());
  const std::string cookieHeader = requestCookieHeader();
  if (!cookieHeader.empty()) curl_easy_setopt(e, CURLOPT_COOKIE, cookieHeader.c_str());

  std::string formBody;
  std::unique_ptr<curl_mime, MimeCloser> mime;
  const bool hasFile = fileKey_ && (fileData_ || filePath_);
  if (hasFile) {
    mime.reset(curl_mime_init(e));
    if (fileData_) {
      curl_mimepart* part = curl_mime_addpart(mime.get());
      curl_mime_name(part, fileKey_->c_str());
      curl_mime_data(part, reinterpret_cast<const char*>(fileData_->data()), fileData_->size());
      // The file name makes the server see this part as an uploaded file and not as a plain field.
      curl_mime_filename(part, "file");
    }
    if (filePath_) {
      curl_mimepart* part = curl_mime_addpart(mime.get());
      curl_mime_name(part, fileKey_->c_str());
      // This return comes before the handle joins the multi handle, so there is nothing to detach.
      if (curl_mime_filedata(part, filePath_->c_str()) != CURLE_OK) {
        failure_ = Failure::FileManagement;
        return;
      }
    }
    for (const auto& [k, v] : fields_) {
      curl_mimepart* part = curl_mime_addpart(mime.get());
      curl_mime_name(part, k.c_str());
      curl_mime_data(part, v.data(), v.size());
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, mime.get());
    method_ = "POST";
  } else if (!fields_.empty()) {
    for (const auto& [k, v] : fields_) {
      if (!formBody.empty()) formBody += '&';
      // Encoding both sides keeps separators inside a value: a field "a" holding "1&2" becomes
      // "a=1%262".
      formBody += percentEncodeComponent(k) + "=" + percentEncodeComponent(v);
    }
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(formBody.size()));
    // libcurl does not copy this text, so formBody is declared outside the branch and lives until
    // the transfer ends.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, formBody.c_str());
    method_ = "POST";
  }

  curl_multi_add_handle(multi, e);
  {
    platform::MutexLock lock(wakeMutex_);
    multi_ = multi;
  }
  int running = 1;
  CURLMcode mc = CURLM_OK;
  while (running && !cancelled_) {
    mc = curl_multi_perform(multi, &running);
    if (mc != CURLM_OK || !running || cancelled_) break;
    // Waits at most 200 ms for network activity or a wakeup. A cancel that arrives before multi_
    // is set is therefore still noticed by the loop's own check of the flag.
    mc = curl_multi_poll(multi, nullptr, 0, 200, nullptr);
    if (mc != CURLM_OK) break;
  }
  {
    platform::MutexLock lock(wakeMutex_);
    // From here cancel finds no handle to wake, which matters because the handle is freed when
    // this thread ends.
    multi_ = nullptr;
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  status_ = static_cast<int>(status);
  if (!followsRedirects_) {
    char* next = nullptr;
    // The address belongs to the curl handle, so it is copied before the handle is used again.
    if (curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) redirectUrl_ = next;
  }
  // The order decides which cause is reported. Cancelling comes first, then the sink's flags,
  // because libcurl's own code for a stopped body would turn a reply that is too large into a file
  // error.
  if (cancelled_) {
    failure_ = Failure::RequestCancelled;
  } else if (body.writeFailed) {
    failure_ = Failure::FileManagement;
  } else if (body.tooLarge) {
    failure_ = Failure::ReplyTooLarge;
    // A cut-off body is dropped so that it is not taken for a whole reply.
    body_.clear();
  } else if (mc != CURLM_OK) {
    failure_ = Failure::Internal;
  } else {
    // Stays at this value when no finished transfer is reported, which then counts as an internal
    // connection failure.
    CURLcode result = CURLE_FAILED_INIT;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg == CURLMSG_DONE) result = msg->data.result;
    }
    failure_ = failureOf(result, status_);
  }
  // Detaches the transfer so that the thread's handle can be added again next time; the multi
  // handle keeps the connection for reuse.
  curl_multi_remove_handle(multi, e);
}
