#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/StringDict.h"
#include "platform/Mutex.h"

// The on-disk store of downloaded pictures: one folder, "ImageCache" in the application's
// caches folder, holding per image URL the body ("<KEY>.<ext>") and the reply's headers
// ("<KEY>.cachedheaders"). The file names follow from the URL alone, so any code can tell where
// a URL's picture lies without a lookup table. Files are written with mode 0600, the folder 0700,
// replaced whole (never seen half-written) but not flushed to disk: after a crash a picture may
// be missing or damaged, and a damaged one fails to decode and is downloaded again.
//
// Threads: every member may be called from any thread; path and store operations are serialised
// by the cache's own lock.
class ImageFakeDownloadCache {
 public:
  // A stored reply: where its body lies, the headers the server sent and when it goes stale.
  struct Stored {
    std::string bodyPath;
    StringDict headers;
    double expiry = 0;  // seconds since 1970
  };

  // The shared cache over Caches/ImageCache of the current sandbox.
  static ImageFakeDownloadCache& sharedCache();
  // A cache over `folder`; an empty text follows Caches/ImageCache of the sandbox.
  explicit ImageFakeDownloadCache(std::string folder = {});

  // Upper-case MD5 of the URL without its "kuvst" parameter and one trailing "/"; nothing for
  // an empty URL.
  static std::optional<std::string> keyForURL(const std::string& url);
  // The picture file's extension: that of the URL path's raw last segment when it is 1 to 8
  // letters and digits, else "jpg" (so no "/", "." or ".." ever reaches a file name).
  static std::string extensionForURL(const std::string& url);
  // Whether the text parses as an absolute URL ("scheme://host...").
  static bool isURL(const std::string& text);

  // The picture file of a URL; nothing when the text is no URL or no folder is set.
  std::optional<std::string> pathToStoreCachedImage(const std::string& url);
  // The headers file of a URL.
  std::optional<std::string> pathToStoreCachedHeaders(const std::string& url);
  // folder + "/" + name when that file exists (a plain file name only).
  std::optional<std::string> pathToFile(const std::string& name);

  // ---- Replies -------------------------------------------------------------------------------
  // Stores a downloaded picture and its headers; the expiry comes from `freshness` seconds when
  // non-zero, else Cache-Control max-age, else Expires, else now (stale at once, revalidated on
  // next use). False when a file cannot be written.
  bool storeResponse(const std::string& url, const std::string& body, const StringDict& headers, double freshness = 0);
  // The stored reply of a URL when both its files exist.
  std::optional<Stored> storedResponse(const std::string& url);
  static bool isFresh(const Stored& stored, double now);
  // The validators of the stored reply for a conditional GET ("If-None-Match" from ETag,
  // "If-Modified-Since" from Last-Modified); empty when nothing is stored.
  StringDict conditionalHeaders(const std::string& url);
  // A 304: keeps the stored picture, renews its expiry from the new headers and marks the
  // picture file as used now. False when nothing is stored.
  bool renewExpiry(const std::string& url, const StringDict& headers, double freshness = 0);

  // ---- The folder ----------------------------------------------------------------------------
  // Bytes of every file in the folder, header files included.
  int64_t cachedDataSize();
  // Picture files (every file but header files).
  size_t cachedImageCount();
  std::vector<std::string> allCachedImages();
  // Deletes every file in the folder; on failure `error` (when given) names what failed:
  // "FailedToTraverseCacheDirectory" or "FailedToRemoveCacheFile".
  bool clearCache(std::string* error = nullptr);
  // Sets the folder again (following the sandbox) and re-creates it.
  void rebuildStoragePath();
  std::string storagePath();

 private:
  [[nodiscard]] std::optional<std::string> imagePathLocked(const std::string& url) const REQUIRES(mutex_);
  [[nodiscard]] std::optional<std::string> headersPathLocked(const std::string& url) const REQUIRES(mutex_);
  [[nodiscard]] std::optional<Stored> storedLocked(const std::string& url) const REQUIRES(mutex_);

  platform::Mutex mutex_;
  std::string folder_ GUARDED_BY(mutex_);
  const bool followsSandbox_;
};
