/*
 * Keeps each picture as a pair of files: the body, and a JSON text with the reply's headers plus
 * an added expiry entry. Key and extension are worked out from the URL text, and the Locked
 * helpers, which expect the lock to be held, join them to the folder. storeResponse writes the
 * pair and storedLocked reads it back for storedResponse, conditionalHeaders and renewExpiry. A
 * picture whose headers file is absent or unreadable counts as not stored.
 */
#include "dataservice/ImageFakeDownloadCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "dataservice/ResponseCache.h"
#include "foundation/MD5Extended.h"
#include "foundation/StringAdditions.h"
#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderName = "ImageCache";
constexpr const char* kHeadersExtension = "cachedheaders";
constexpr const char* kDefaultExtension = "jpg";
// Less than the 13 letters of "cachedheaders", so no URL can give its picture file the name of a
// headers file.
constexpr size_t kMaxExtension = 8;
// Our own entry inside a headers file.
constexpr const char* kExpiresEntry = "X-Kuv-Cache-Expires";
constexpr size_t kMaxHeadersFile = 1u << 20;

std::string lower(std::string s) {
  // The lambda takes unsigned char because tolower is undefined for the negative values a plain
  // char can hold.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Header names ignore case, so both sides are lowered. The answer points into `headers` and must
// not outlive it; null when the name is absent.
const std::string* header(const StringDict& headers, const std::string& name) {
  const std::string want = lower(name);
  for (const auto& [k, v] : headers) {
    if (lower(k) == want) return &v;
  }
  return nullptr;
}

bool allAlnum(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isalnum(c); });
}

std::string sandboxFolder() { return (platform::AppFolders::caches() / kFolderName).string(); }

}  // namespace

// Built on first use; the language runs this initialisation once even when several threads arrive
// together.
ImageFakeDownloadCache& ImageFakeDownloadCache::sharedCache() {
  static ImageFakeDownloadCache instance;
  return instance;
}

// `followsSandbox_` looks at the member because the parameter has been moved from by then. This
// relies on `folder_` being declared first.
ImageFakeDownloadCache::ImageFakeDownloadCache(std::string folder)
    : folder_(std::move(folder)), followsSandbox_(folder_.empty()) {
  rebuildStoragePath();
}

bool ImageFakeDownloadCache::isURL(const std::string& text) {
  const auto sep = text.find("://");
  if (sep == std::string::npos || sep == 0 || !std::isalpha(static_cast<unsigned char>(text[0]))) return false;
  const bool schemeOk = std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(sep), [](unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
  });
  if (!schemeOk) return false;
  if (text.find_first_of(" \t\r\n", 0) != std::string::npos) return false;
  const auto hostEnd = text.find_first_of("/?#", sep + 3);
  return (hostEnd == std::string::npos ? text.size() : hostEnd) > sep + 3;
}

// A change to any step here changes the file names, so pictures already on disk would no longer be
// found.
std::optional<std::string> ImageFakeDownloadCache::keyForURL(const std::string& url) {
  if (url.empty()) return std::nullopt;
  std::string text = stringbyDeletingUrlParameter(url, "kuvst");
  if (!text.empty() && text.back() == '/') text.pop_back();
  std::string key = md5Hash(std::string_view(text));
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
  return key;
}

std::string ImageFakeDownloadCache::extensionForURL(const std::string& url) {
  // Read from the text the key is made of (no "kuvst", one trailing "/" dropped): URLs that share
  // a key share one file.
  std::string text = stringbyDeletingUrlParameter(url, "kuvst");
  if (!text.empty() && text.back() == '/') text.pop_back();
  std::string path = text.substr(0, text.find_first_of("?#"));
  if (const auto scheme = path.find("://"); scheme != std::string::npos) {
    const auto slash = path.find('/', scheme + 3);
    path = slash == std::string::npos ? std::string() : path.substr(slash);
  }
  // "/a/b.PNG" gives "b.PNG" and then "PNG", its case kept. A dot in an earlier segment, as in
  // "/v1.2/b", does not count, so that path gets the default.
  const auto slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = last.rfind('.');
  if (dot == std::string::npos) return kDefaultExtension;
  const std::string ext = last.substr(dot + 1);
  // The extension becomes part of a file name: letters and digits only.
  if (ext.empty() || ext.size() > kMaxExtension || !allAlnum(ext)) return kDefaultExtension;
  return ext;
}

std::optional<std::string> ImageFakeDownloadCache::imagePathLocked(const std::string& url) const {
  if (folder_.empty() || !isURL(url)) return std::nullopt;
  const auto key = keyForURL(url);
  if (!key) return std::nullopt;
  return (fs::path(folder_) / (*key + "." + extensionForURL(url))).string();
}

std::optional<std::string> ImageFakeDownloadCache::headersPathLocked(const std::string& url) const {
  if (folder_.empty() || !isURL(url)) return std::nullopt;
  const auto key = keyForURL(url);
  if (!key) return std::nullopt;
  return (fs::path(folder_) / (*key + "." + kHeadersExtension)).string();
}

std::optional<std::string> ImageFakeDownloadCache::pathToStoreCachedImage(const std::string& url) {
  platform::MutexLock lock(mutex_);
  return imagePathLocked(url);
}

std::optional<std::string> ImageFakeDownloadCache::pathToStoreCachedHeaders(const std::string& url) {
  platform::MutexLock lock(mutex_);
  return headersPathLocked(url);
}

std::optional<std::string> ImageFakeDownloadCache::pathToFile(const std::string& name) {
  platform::MutexLock lock(mutex_);
  if (folder_.empty()) return std::nullopt;
  const auto path = platform::AppFolders::resolve(folder_, name);
  // A name with a slash is refused even if it resolves inside the folder, so files in subfolders
  // are not answered.
  if (!path || name.find('/') != std::string::npos) return std::nullopt;
  std::error_code ec;
  if (!fs::is_regular_file(*path, ec)) return std::nullopt;
  return path->string();
}

bool ImageFakeDownloadCache::storeResponse(const std::string& url, const std::string& body, const StringDict& headers,
                                           double freshness) {
  // Built before the lock is taken, so other threads do not wait for the JSON work.
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [k, v] : headers) {
    if (lower(k) == "content-encoding") continue;  // the stored body is already decoded
    json[k] = v;
  }
  // Set after the headers are copied, so a server header with this very name cannot replace the
  // computed expiry.
  json[kExpiresEntry] = ResponseCache::expiryFor(ResponseCache::now(), freshness, headers);
  platform::MutexLock lock(mutex_);
  const auto image = imagePathLocked(url);
  const auto headersFile = headersPathLocked(url);
  if (!image || !headersFile) return false;
  // The folder may be gone since the last store. Below, the body is written first, and a failure
  // there leaves the headers file as it was.
  platform::AppFolders::makePrivateFolder(folder_);
  // Not flushed to disk: a picture cut short by a crash fails to decode and is fetched again.
  return platform::AtomicFile::writeUnflushed(*image, body, 0600) &&
         platform::AtomicFile::writeUnflushed(*headersFile, json.dump(), 0600);
}

std::optional<ImageFakeDownloadCache::Stored> ImageFakeDownloadCache::storedLocked(const std::string& url) const {
  const auto image = imagePathLocked(url);
  const auto headersFile = headersPathLocked(url);
  if (!image || !headersFile) return std::nullopt;
  std::error_code ec;
  // The body is checked for presence, not read; damage shows when a caller decodes it.
  if (!fs::is_regular_file(*image, ec)) return std::nullopt;
  const auto text = platform::AtomicFile::read(*headersFile, kMaxHeadersFile);
  if (!text) return std::nullopt;
  // The headers file has the response cache's form.
  ResponseCache::Stored read;
  if (!ResponseCache::readStoredHeaders(*text, read)) return std::nullopt;
  Stored out;
  out.bodyPath = *image;
  out.headers = std::move(read.headers);
  out.expiry = read.expiry;
  return out;
}

std::optional<ImageFakeDownloadCache::Stored> ImageFakeDownloadCache::storedResponse(const std::string& url) {
  platform::MutexLock lock(mutex_);
  return storedLocked(url);
}

// Strict comparison: a reply stored without any lifetime has its expiry at the moment of storing,
// and 1000 > 1000 is already false.
bool ImageFakeDownloadCache::isFresh(const Stored& stored, double now) { return stored.expiry > now; }

// Freshness is not looked at: a fresh copy yields validators too, and whether to ask the server is
// the caller's choice.
StringDict ImageFakeDownloadCache::conditionalHeaders(const std::string& url) {
  StringDict out;
  const auto stored = storedResponse(url);
  if (!stored) return out;
  if (const auto* etag = header(stored->headers, "ETag"); etag && !etag->empty()) out.set("If-None-Match", *etag);
  if (const auto* date = header(stored->headers, "Last-Modified"); date && !date->empty()) {
    out.set("If-Modified-Since", *date);
  }
  return out;
}

bool ImageFakeDownloadCache::renewExpiry(const std::string& url, const StringDict& headers, double freshness) {
  // Reading and rewriting share one lock, so a store or clearCache from another thread cannot fall
  // in between.
  platform::MutexLock lock(mutex_);
  auto stored = storedLocked(url);
  if (!stored) return false;
  // A 304 may carry new validators and caching headers; they replace the stored ones.
  for (const auto& [k, v] : headers) {
    // Other headers of the 304 are ignored, so stored ones that describe the kept body, such as
    // Content-Type, stay as they were.
    const std::string name = lower(k);
    if (name == "etag" || name == "last-modified" || name == "cache-control" || name == "expires" || name == "date") {
      stored->headers.set(k, v);
    }
  }
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  for (const auto& [k, v] : stored->headers) json[k] = v;
  // Computed from the merged headers: when the 304 brings no Cache-Control and `freshness` is
  // zero, the stored max-age runs again from now.
  json[kExpiresEntry] = ResponseCache::expiryFor(ResponseCache::now(), freshness, stored->headers);
  std::error_code ec;
  // ImageFileManager deletes the oldest dates first, so this keeps a revalidated picture longer. A
  // failure is ignored and the headers are still written.
  fs::last_write_time(stored->bodyPath, fs::file_time_type::clock::now(), ec);
  // The path has a value, as storedLocked found it for the same URL under this lock.
  return platform::AtomicFile::writeUnflushed(*headersPathLocked(url), json.dump(), 0600);
}

int64_t ImageFakeDownloadCache::cachedDataSize() {
  platform::MutexLock lock(mutex_);
  int64_t total = 0;
  std::error_code ec;
  // A missing folder sets `ec` and the answer is 0; an error midway ends the walk with the sum so
  // far.
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    // Separate from `ec`, so a file that vanishes or cannot be measured is skipped without ending
    // the walk.
    std::error_code sizeEc;
    if (!it->is_regular_file(sizeEc)) continue;
    const auto size = it->file_size(sizeEc);
    if (!sizeEc) total += static_cast<int64_t>(size);
  }
  return total;
}

// The order is whatever the directory yields; callers that need one have to sort.
std::vector<std::string> ImageFakeDownloadCache::allCachedImages() {
  platform::MutexLock lock(mutex_);
  std::vector<std::string> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeEc;
    if (!it->is_regular_file(typeEc)) continue;
    if (it->path().extension() == std::string(".") + kHeadersExtension) continue;
    out.push_back(it->path().string());
  }
  return out;
}

size_t ImageFakeDownloadCache::cachedImageCount() { return allCachedImages().size(); }

// Stops at the first entry that cannot be removed; those before it stay deleted. A missing folder
// is a failure, not an empty success.
bool ImageFakeDownloadCache::clearCache(std::string* error) {
  platform::MutexLock lock(mutex_);
  std::error_code ec;
  fs::directory_iterator it(folder_, ec);
  if (ec) {
    if (error) *error = "FailedToTraverseCacheDirectory";
    return false;
  }
  // Paths are gathered first because it is unspecified whether a directory iterator notices
  // deletions made during its walk.
  std::vector<fs::path> files;
  for (fs::directory_iterator end; !ec && it != end; it.increment(ec)) files.push_back(it->path());
  if (ec) {
    if (error) *error = "FailedToTraverseCacheDirectory";
    return false;
  }
  for (const auto& file : files) {
    std::error_code removeEc;
    fs::remove_all(file, removeEc);
    if (removeEc) {
      if (error) *error = "FailedToRemoveCacheFile";
      return false;
    }
  }
  return true;
}

// Also run by the constructor. A cache with a folder of its own keeps that path and just has the
// folder created again.
void ImageFakeDownloadCache::rebuildStoragePath() {
  const std::string folder = followsSandbox_ ? sandboxFolder() : std::string();
  platform::MutexLock lock(mutex_);
  if (followsSandbox_) folder_ = folder;
  std::error_code ec;
  // A plain file lying where the folder belongs would block its creation.
  if (fs::exists(folder_, ec) && !fs::is_directory(folder_, ec)) fs::remove(folder_, ec);
  platform::AppFolders::makePrivateFolder(folder_);
}

std::string ImageFakeDownloadCache::storagePath() {
  platform::MutexLock lock(mutex_);
  return folder_;
}
