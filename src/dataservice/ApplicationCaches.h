#pragma once

#include <cstdint>
#include <string>

class ResponseCache;
class ImageFakeDownloadCache;
class ImageDownLoadManager;

// The caches the user may empty from the settings: the stored server replies and the stored
// pictures, both in the application's caches folder. Only these two folders are measured and
// emptied; the application's own data (stores, keychain, records, settings) lives elsewhere and
// is never touched, and neither is anything else a folder of Caches may hold.
//
// Threads: sizeInBytes and clear block and are meant for a background thread; the caches they
// reach guard themselves. While clear runs it holds the reply cache's lock (no reply is stored
// half meanwhile) and keeps the picture scheduler from starting downloads; a picture download
// already running stores its picture whole, before or after the folder was emptied.
class ApplicationCaches {
 public:
  ApplicationCaches(ResponseCache& replies, ImageFakeDownloadCache& pictures, ImageDownLoadManager& scheduler)
      : replies_(replies), pictures_(pictures), scheduler_(scheduler) {}
  // The shared reply cache, picture cache and download scheduler.
  static ApplicationCaches shared();

  // Bytes of every file in both caches' folders, at any depth.
  [[nodiscard]] int64_t sizeInBytes() const;
  // Empties both caches and creates their folders again.
  void clear();

  // Bytes of every regular file under `folder` at any depth (folders count 0); 0 when it is
  // missing. Files that vanish while counted are skipped.
  static int64_t folderBytes(const std::string& folder);

 private:
  ResponseCache& replies_;
  ImageFakeDownloadCache& pictures_;
  ImageDownLoadManager& scheduler_;
};
