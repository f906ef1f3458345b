/*
 * Packs named byte strings into a zip archive in memory by way of a temporary file. One success
 * flag runs through all the steps, so a failure skips the remaining entries and the read-back, yet
 * the archive is still closed and the file removed.
 */
#include "peers/world/ZipArchive.h"

#include <minizip/zip.h>
#include <stdlib.h>  // NOLINT(modernize-deprecated-headers): mkstemp
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace peers::world {

std::string zipArchiveOf(const std::vector<std::pair<std::string, std::string>>& entries) {
  // minizip writes to a file: a private temporary one, read back and removed.
  char name[] = "/tmp/kuv-zip-XXXXXX";
  const int fd = ::mkstemp(name);
  if (fd < 0) return {};
  ::close(fd);
  zipFile zip = zipOpen64(name, APPEND_STATUS_CREATE);
  bool ok = zip != nullptr;
  for (const auto& [entry, bytes] : entries) {
    if (!ok) break;
    zip_fileinfo info{};
    ok = zipOpenNewFileInZip64(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                               Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
    if (!ok) break;
    ok = zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The entry is closed even after a failed write, and "&& ok" keeps that earlier failure.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
  }
  // zipClose writes the central directory, so it has to come before the file is read.
  if (zip != nullptr && zipClose(zip, nullptr) != ZIP_OK) ok = false;
  std::string archive;
  if (ok) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream read;
    read << in.rdbuf();
    archive = read.str();
  }
  std::error_code ec;
  std::filesystem::remove(name, ec);
  return archive;
}

}  // namespace peers::world
