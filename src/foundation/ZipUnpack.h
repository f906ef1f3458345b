#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Unpacks a zip archive that came from outside (a download) into a folder, refusing anything
// that could reach past that folder or exhaust the disk: every entry is checked before the first
// byte is written. Refused are entry names that are empty, absolute, hold a "..", a backslash, a
// drive or a NUL, or are too long; symbolic links; encrypted entries; more entries, or larger
// declared or actual sizes, than the limits allow. Entries land under the target folder only, in
// folders the unpacking makes itself (an existing symbolic link inside the target is never
// followed); an existing file of the same name is replaced.
//
// Threads: any thread; nothing is shared between calls.

struct ZipUnpackLimits {
  // A gift animation or a page bundle holds a few dozen files.
  std::size_t maxEntries = 512;
  uint64_t maxEntryBytes = uint64_t{64} << 20;
  uint64_t maxTotalBytes = uint64_t{256} << 20;
  std::size_t maxNameBytes = 255;
};

enum class ZipUnpackOutcome {
  kUnpacked,
  kCannotOpen,    // no file, or not a zip archive
  kRefusedEntry,  // a name, a link or an encrypted entry the rules refuse
  kTooLarge,      // over a limit (entries, declared or actual bytes)
  kBroken,        // an entry does not inflate or its checksum is wrong
  kCannotWrite,   // the disk refused a folder or a file
};

struct ZipUnpackResult {
  ZipUnpackOutcome outcome = ZipUnpackOutcome::kCannotOpen;
  // The files written, relative to the target, in archive order (also those written before a
  // failure, so a caller can see what is left behind).
  std::vector<std::string> files;
  // What failed, for the log ("entry \"../x\" leaves the folder"); empty on success.
  std::string reason;

  [[nodiscard]] bool ok() const { return outcome == ZipUnpackOutcome::kUnpacked; }
};

[[nodiscard]] ZipUnpackResult unpackZipArchive(const std::filesystem::path& archive,
                                               const std::filesystem::path& target, const ZipUnpackLimits& limits = {});
