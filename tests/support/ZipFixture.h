#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testsupport {

// One entry of a zip fixture made by Python's zipfile module (tests/foundation/make_zip.py).
struct ZipEntrySpec {
  std::string name;
  std::string bytes;
  bool deflate = false;
  bool symlink = false;
  long long sizeClaim = -1;  // a lying declared size, when >= 0
  bool flipCrc = false;
};

// Writes the archive; false when Python failed.
bool makeZip(const std::filesystem::path& out, const std::vector<ZipEntrySpec>& entries);
// The archive's bytes (made in a temporary file).
std::string zipBytes(const std::vector<ZipEntrySpec>& entries);

}  // namespace testsupport
