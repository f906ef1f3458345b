#pragma once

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

  // The distribution channel id from the packaged "sourceid.dat": "0" when missing,
  // "-1" when it is not text, else its first ":" field.
  static std::string channelId();
};
