#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// One picture file of the cache as the size policy sees it.
struct ImageFileItem {
  std::filesystem::file_time_type modificationDate;
  int64_t fileSize = 0;
  std::string imagePath;

  // From a file's modification date and size; nothing when the file cannot be read.
  static std::optional<ImageFileItem> ImageFileItemWithPath(const std::string& path);
};

// The facade over the shared picture cache for screens and the image loader: paths, existence,
// removal and the size policy. Stateless; any thread.
class ImageFileManager {
 public:
  ImageFileManager() = delete;

  // The cache folder, created (mode 0700) when missing or not a folder.
  static std::string imageStorageFilePath();

  // The picture file of a URL; with a suffix, the same path with the suffix as its extension.
  static std::optional<std::string> getImageStoragePathWithUrl(const std::string& url);
  static std::optional<std::string> getImageStoragePathWithUrl(const std::string& url, const std::string& suffix);
  static bool fileExistsForResourceAtURL(const std::string& url);
  static bool fileExistsForResourceAtURL(const std::string& url, const std::string& suffix);

  // Remove the picture and its headers file on the background pool; return at once.
  static void removeCacheWithUrl(const std::string& url);
  static void removeCacheWithUrl(const std::string& url, const std::string& suffix);
  static void cleanLocalImageDataWithPath(const std::optional<std::string>& path);

  static void rebuildRootStoragePath();
  static int64_t getCacheSize();
  // Empties the folder on the background pool, then re-creates it; returns at once.
  static void cleanCache();

  // The size policy: with 1000 pictures or more, or 100 MiB or more in the folder, removes the
  // least recently used 60 % of the pictures (with their headers). Answers the bytes removed.
  static int64_t checkStorageImageDataSize();
  static int64_t cleanUpImageDataByDate();

  // Deletes a picture file and its headers file now (the work behind the removals above).
  static void removeImageAndHeaders(const std::string& path);
};
