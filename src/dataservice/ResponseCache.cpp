/*
 * Stores replies on disk as a pair of files, a body and a JSON text of headers, and judges how
 * long each stays fresh. Storing works out an absolute expiry and writes it among the headers;
 * reading needs both files and hands that expiry back, to be compared with the current time. A
 * renewal rewrites just the headers file. Lookups try the permanent store before the session
 * store, and mutex_ guards the root path and the file work, so the private read helper expects it
 * to be held already.
 */
#include "dataservice/ResponseCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "dataservice/HttpFreshness.h"
#include "foundation/KuvApplication.h"
#include "foundation/MD5Extended.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

// These names are part of the format on disk: after a change, replies kept from earlier runs are
// no longer found.
constexpr const char* kFolderName = "KuvHttpResponseCache";
constexpr const char* kHeadersExtension = "cachedheaders";
// Our own header names inside a headers file.
constexpr const char* kExpiresHeader = "X-Kuv-Cache-Expires";
// A headers file lacking these two entries still loads, with expiry 0 (stale) and status 200.
constexpr const char* kStatusHeader = "X-Kuv-Cache-Status";

// The unsigned char parameter matters: std::tolower is undefined for negative values, which a
// plain char holding a non-ASCII byte can have.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Header lookup ignores case, as HTTP does.
std::string header(const StringDict& headers, const std::string& name) {
  const std::string want = lower(name);
  for (const auto& [k, v] : headers) {
    if (lower(k) == want) return v;
  }
  return {};
}

// An empty file gives an empty string, not nullopt, so a reply with an empty body still counts as
// stored.
std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

ResponseCache& ResponseCache::sharedCache() {
  static ResponseCache instance("");
  return instance;
}

// followsCaches_ is set from root_, which is declared first and so already holds the folder; the
// parameter has been moved from by then.
ResponseCache::ResponseCache(std::string rootFolder) : root_(std::move(rootFolder)), followsCaches_(root_.empty()) {
  rebuildRootDirectory();
}

std::string ResponseCache::rootFolder() const {
  platform::MutexLock lock(mutex_);
  return root_;
}

std::string ResponseCache::permanentStorePath() const { return rootFolder() + "/PermanentStore"; }

// Wall-clock time, because an expiry must keep its meaning across runs and be comparable with an
// Expires date. Moving the device clock therefore changes what counts as fresh.
double ResponseCache::now() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string ResponseCache::keyForURL(const std::string& url) {
  std::string text = url;
  if (!text.empty() && text.back() == '/') text.pop_back();
  std::string key = md5Hash(std::string_view(text));
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
  return key;
}

std::string ResponseCache::extensionForURL(const std::string& url) {
  // The key drops one trailing "/", so the extension does too: both spellings name one file.
  std::string path = url;
  if (!path.empty() && path.back() == '/') path.pop_back();
  // Scheme and host go first, or the dot in a bare host name would be read as the start of an
  // extension. A URL with no path ends up empty here and gets "html".
  if (const auto scheme = path.find("://"); scheme != std::string::npos) {
    const auto slash = path.find('/', scheme + 3);
    path = slash == std::string::npos ? std::string() : path.substr(slash);
  }
  // The query goes before the last segment is sought, since it may hold slashes and dots itself:
  // "/a/list.json?f=x/y.z" becomes "/a/list.json" and yields "json".
  path = path.substr(0, path.find_first_of("?#"));
  const std::string last = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  const auto dot = last.rfind('.');
  if (dot == std::string::npos) return "html";
  const std::string ext = last.substr(dot + 1);
  static const char* kScripts[] = {"asp", "aspx", "jsp", "php", "rb", "py", "pl", "cgi"};
  const std::string low = lower(ext);
  if (ext.empty() || std::find(std::begin(kScripts), std::end(kScripts), low) != std::end(kScripts)) return "html";
  // The extension becomes part of a file name: letters and digits only.
  if (!std::all_of(ext.begin(), ext.end(), [](unsigned char c) { return std::isalnum(c); })) return "html";
  return ext;
}

bool ResponseCache::shouldStore(int status, const StringDict& headers, const std::string& body) {
  if (status != 200 && status != 301 && status != 302 && status != 303 && status != 307) return false;
  const std::string cacheControl = lower(header(headers, "Cache-Control"));
  if (cacheControl == "no-cache" || cacheControl == "no-store") return false;
  if (lower(header(headers, "Pragma")) == "no-cache") return false;
  const bool namesStatus = body.find("\"status\":") != std::string::npos;
  const bool hasStatusText = body.find("\"statusText\":") != std::string::npos;
  // A reply can be HTTP 200 and still report an error in its body: one with "status":500 and a
  // "statusText" field is refused. A body naming just one of the two fields passes.
  if (namesStatus && hasStatusText && body.find("\"status\":200") == std::string::npos) return false;
  return true;
}

double ResponseCache::expiryFor(double now, double freshness, const StringDict& headers) {
  // Zero means the caller set no freshness. With now = 1000 and max-age=600, a freshness of 60
  // gives 1060 and a freshness of 0 gives 1600.
  if (freshness != 0) return now + freshness;
  // A max-age that is not plain digits ("inf", "1e300") is no max-age: the reply is not fresh
  // for ever because a server said so in another grammar.
  if (const auto maxAge = httpfreshness::maxAgeSeconds(header(headers, "Cache-Control"))) return now + *maxAge;
  if (const auto expires = httpfreshness::imfFixdateSeconds(header(headers, "Expires"))) return *expires;
  return now;  // never fresh
}

// The comparison is strict, so a reply whose expiry fell back to its storing time is stale at
// once.
bool ResponseCache::isFresh(const Stored& stored, double now) { return stored.expiry > now; }

bool ResponseCache::readStored(const std::string& folder, const std::string& url, Stored& out) const {
  const std::string key = keyForURL(url);
  const fs::path dir = fs::path(root_) / folder;
  auto body = readFile(dir / (key + "." + extensionForURL(url)));
  auto headers = readFile(dir / (key + "." + kHeadersExtension));
  // Half a pair counts as no reply. `out` is assigned only after both files are read and the
  // headers parsed, so a failed try leaves it untouched.
  if (!body || !headers) return false;
  Stored stored;
  if (!readStoredHeaders(*headers, stored)) return false;
  stored.body = std::move(*body);
  out = std::move(stored);
  return true;
}

bool ResponseCache::readStoredHeaders(std::string_view text, Stored& out) {
  // With exceptions turned off, malformed text gives a discarded value, which fails the object
  // test below.
  const auto json = nlohmann::ordered_json::parse(text, nullptr, false);
  if (!json.is_object()) return false;
  Stored stored;
  for (const auto& [k, v] : json.items()) {
    if (k == kExpiresHeader && v.is_number()) {
      const double expiry = v.get<double>();
      stored.expiry = std::isfinite(expiry) ? expiry : 0;
    } else if (k == kStatusHeader && v.is_number_integer()) {
      // A status outside HTTP's three digits (a damaged file) is not replayed as one.
      const auto status = v.get<int64_t>();
      stored.status = status >= 100 && status <= 599 ? static_cast<int>(status) : 200;
    } else if (v.is_string()) {
      stored.headers.set(k, v.get<std::string>());
    }
  }
  // The headers text holds no body, so the caller's body is carried over before `out` is replaced
  // whole.
  stored.body = std::move(out.body);
  out = std::move(stored);
  return true;
}

std::optional<ResponseCache::Stored> ResponseCache::storedResponse(const std::string& url) {
  platform::MutexLock lock(mutex_);
  Stored stored;
  if (readStored("PermanentStore", url, stored) || readStored("SessionStore", url, stored)) return stored;
  return std::nullopt;
}

void ResponseCache::store(const std::string& url, bool permanent, const std::string& body, const StringDict& headers,
                          int status, double freshness) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [k, v] : headers) {
    if (lower(k) == "content-encoding") continue;  // the stored body is already decoded
    json[k] = v;
  }
  // Written after the server's headers, so a header sent under exactly this name cannot set the
  // expiry.
  json[kExpiresHeader] = expiryFor(now(), freshness, headers);
  // A 304 means "unchanged" and has no body of its own; recorded as 200, the entry replays as a
  // full reply.
  json[kStatusHeader] = status == 304 ? 200 : status;
  platform::MutexLock lock(mutex_);
  const fs::path dir = fs::path(root_) / (permanent ? "PermanentStore" : "SessionStore");
  std::error_code ec;
  platform::AppFolders::createPrivateDirectories(dir, ec);
  const std::string key = keyForURL(url);
  // Body first, headers last: for a URL not stored before, a stop between the two writes leaves a
  // body that readStored does not accept.
  platform::AtomicFile::write(dir / (key + "." + extensionForURL(url)), body);
  platform::AtomicFile::write(dir / (key + "." + kHeadersExtension), json.dump());
}

// Recomputes the expiry from the stored headers: max-age=600 renewed at 5000 with freshness 0
// gives 5600. The first store with a usable headers file is renewed and the search ends, in the
// same order as storedResponse; if neither has one, nothing changes.
void ResponseCache::renewExpiry(const std::string& url, double freshness) {
  platform::MutexLock lock(mutex_);
  for (const char* folder : {"PermanentStore", "SessionStore"}) {
    const fs::path file = fs::path(root_) / folder / (keyForURL(url) + "." + kHeadersExtension);
    auto text = readFile(file);
    if (!text) continue;
    auto json = nlohmann::ordered_json::parse(*text, nullptr, false);
    if (!json.is_object()) continue;
    StringDict headers;
    for (const auto& [k, v] : json.items()) {
      // Our own expiry and status are numbers, so this test keeps them out of the headers given to
      // expiryFor.
      if (v.is_string()) headers.set(k, v.get<std::string>());
    }
    json[kExpiresHeader] = expiryFor(now(), freshness, headers);
    platform::AtomicFile::write(file, json.dump());
    return;
  }
}

void ResponseCache::removeCachedDataForURL(const std::string& url) {
  platform::MutexLock lock(mutex_);
  const std::string key = keyForURL(url);
  std::error_code ec;
  for (const char* folder : {"PermanentStore", "SessionStore"}) {
    // The error code is ignored on purpose of the call: a missing file is no failure, and the
    // other files are still tried.
    fs::remove(fs::path(root_) / folder / (key + "." + extensionForURL(url)), ec);
    fs::remove(fs::path(root_) / folder / (key + "." + kHeadersExtension), ec);
  }
}

void ResponseCache::clearPermanentStore() {
  platform::MutexLock lock(mutex_);
  std::error_code ec;
  // The error_code forms do not throw. If the folder is missing, the constructor sets ec and the
  // loop never starts; the folder itself stays in place.
  for (fs::directory_iterator it(fs::path(root_) / "PermanentStore", ec), end; !ec && it != end; it.increment(ec)) {
    fs::remove_all(it->path(), ec);
    if (ec) return;
  }
}

void ResponseCache::rebuildRootDirectory() {
  // The shared cache (made without a folder) follows the caches directory of the sandbox.
  const std::string shared = followsCaches_ ? (fs::path(KuvApplication::cachesPath()) / kFolderName).string() : "";
  platform::MutexLock lock(mutex_);
  if (followsCaches_) root_ = shared;
  std::error_code ec;
  const fs::path root(root_);
  // Runs from the constructor as well, which is what limits session replies to one run.
  fs::remove_all(root / "SessionStore", ec);
  platform::AppFolders::createPrivateDirectories(root / "SessionStore", ec);
  platform::AppFolders::createPrivateDirectories(root / "PermanentStore", ec);
}

// Unlike rebuildRootDirectory, this keeps root_ as it is, even if the caches directory has moved
// since.
void ResponseCache::removeAllStoredReplies() {
  platform::MutexLock lock(mutex_);
  const fs::path root(root_);
  for (const char* folder : {"PermanentStore", "SessionStore"}) {
    std::error_code ec;
    fs::remove_all(root / folder, ec);
    platform::AppFolders::createPrivateDirectories(root / folder, ec);
  }
}
