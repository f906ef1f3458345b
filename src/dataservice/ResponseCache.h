#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "dataservice/StringDict.h"
#include "platform/Mutex.h"

// The persistent cache of GET replies: one folder under the caches directory with
// "PermanentStore" (kept across runs) and "SessionStore" (kept for the run). A reply is
// two files named by the key of its URL: the body and the headers ("cachedheaders").
// Every operation runs under the cache's own lock.
class ResponseCache {
 public:
  struct Stored {
    std::string body;
    StringDict headers;
    double expiry = 0;  // seconds since 1970
    int status = 200;
  };

  static ResponseCache& sharedCache();
  // A cache over `rootFolder`; an empty one follows the caches directory of the sandbox.
  explicit ResponseCache(std::string rootFolder);

  // Upper-case MD5 of the URL without one trailing "/".
  static std::string keyForURL(const std::string& url);
  // The body file's extension: that of the URL's path, "html" for none, for a script
  // extension, or for anything but letters and digits (never a path separator).
  static std::string extensionForURL(const std::string& url);
  // Whether a reply may be stored: status, Cache-Control/Pragma and the body's own status.
  static bool shouldStore(int status, const StringDict& headers, const std::string& body);
  // Expiry of a reply stored now: now + freshness, else max-age, else Expires, else now.
  static double expiryFor(double now, double freshness, const StringDict& headers);
  static double now();
  // The headers, expiry and status of a stored headers file (its JSON text) into `out`;
  // false, leaving `out` as it was, when the text is not a JSON object. Entries of the wrong
  // kind are skipped; an expiry that is not a finite number counts as stale.
  static bool readStoredHeaders(std::string_view json, Stored& out);

  // The stored reply of a URL (permanent store first); nothing when none.
  std::optional<Stored> storedResponse(const std::string& url);
  static bool isFresh(const Stored& stored, double now);
  void store(const std::string& url, bool permanent, const std::string& body, const StringDict& headers, int status,
             double freshness);
  // A 304 keeps the stored body and renews its expiry.
  void renewExpiry(const std::string& url, double freshness);
  void removeCachedDataForURL(const std::string& url);
  void clearPermanentStore();
  // Empties SessionStore, then creates the folder and both stores where missing.
  void rebuildRootDirectory();
  // Empties both stores and creates them again, all under the cache's lock, so no reply is
  // stored half (a body without its headers) while the folder is emptied. Items of the root
  // folder that are not the stores stay.
  void removeAllStoredReplies();

  std::string rootFolder() const;
  std::string permanentStorePath() const;

 private:
  bool readStored(const std::string& folder, const std::string& url, Stored& out) const REQUIRES(mutex_);

  mutable platform::Mutex mutex_;
  std::string root_ GUARDED_BY(mutex_);
  const bool followsCaches_;
};
