#pragma once

#include <cstdint>
#include <string>

// The application's fixed places in its sandbox and its identity.
class KuvApplication {
 public:
  KuvApplication() = delete;

  // Library/UserInfo, created with its parents and excluded from backups.
  static std::string userInfoPath();
  // Library/PrivateDocuments, created when missing; a plain file of that name is removed first.
  static std::string offlineDataPath();
  // Library/PrivateDocuments/UploadVideo, as offlineDataPath.
  static std::string upLoadVideoDataPath();
  static std::string documentPath();
  static std::string cachesPath();
  static std::string temporaryPath();

  // True when something already exists at the path, else the result of creating the
  // folder with its parents; with skipBackup the path is then marked excluded from backup.
  static bool createPathIfNecessary(const std::string& path, bool skipBackup);
  // Marks (or unmarks) a path as excluded from backups; false when that fails.
  static bool urlShouldSkipBackup(const std::string& path, bool skip);

  // The distribution channel id from the packaged "sourceid.dat": "0" when missing,
  // "-1" when it is not text, else its first ":" field.
  static std::string channelId();

  // The package information "oemid", read once and kept; the setter replaces it.
  static std::string productId();
  static void setProductId(const std::string& productId);
  static std::string productVersion();  // CFBundleVersion
  static std::string displayName();     // CFBundleDisplayName

  // Removes a file or folder; false when nothing is there.
  static bool removeFileAtPath(const std::string& path);
  // The file's size; 0 when it is missing or unreadable.
  static uint64_t sizeOfFilePath(const std::string& path);
  // Removes every entry of a folder and answers the sum of their sizes.
  static uint64_t cleanDirectoryComponents(const std::string& folder);
  // Free space of the file system that holds the documents folder; 0 on failure.
  static double getFreeDiskSpaceInBytes();
  static double getFreeDiskSpaceInKiloBytes() { return getFreeDiskSpaceInBytes() / 1024; }
  static double getFreeDiskSpaceInMegaBytes() { return getFreeDiskSpaceInKiloBytes() / 1024; }
  static double getFreeDiskSpaceInGigaBytes() { return getFreeDiskSpaceInMegaBytes() / 1024; }
};
