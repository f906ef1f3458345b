#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Unpacks a zip archive from outside (a downloaded page bundle) into a folder, refusing the
// whole archive before writing anything when one entry could write outside the folder or is not
// a plain file or folder: an absolute name, a ".." part, a backslash, a symbolic link, an
// encrypted entry, too many entries. While unpacking, the bytes written are counted (sizes in
// the archive's directory are not trusted) and the unpack stops past the limit. A failed unpack
// may leave part of the archive in the folder: callers unpack into a staging folder of their
// own and remove it on failure.
//
// Any thread; one call works on its own files only.
struct ZipLimits {
  // A page bundle is some HTML, scripts, styles and small pictures.
  size_t maxEntries = 2000;
  uint64_t maxTotalBytes = uint64_t{64} << 20;
};

struct ZipExtractResult {
  bool ok = false;
  // The file is no zip archive at all (an error page, say).
  bool notAnArchive = false;
  // What was refused or failed, for the log.
  std::string reason;
};

[[nodiscard]] ZipExtractResult extractZipSafely(const std::filesystem::path& archive,
                                                const std::filesystem::path& folder, const ZipLimits& limits = {});
