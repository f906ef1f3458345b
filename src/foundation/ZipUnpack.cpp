/*
 * Unpacks an archive in two walks over its central directory. The first reads headers only and
 * collects the entries, so a refused name, link or declared size ends the call before the target
 * folder is made. The second takes the collected entries in the same order, moving the zip's
 * cursor on once for each, folders included, so that names and data stay matched. There it makes
 * the folders, replaces the file and copies the bytes while counting them against the limits
 * again. A failure in the second walk leaves the files written so far in place and lists them in
 * the result.
 */
#include "foundation/ZipUnpack.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Zip's "version made by" high byte: the systems whose external attributes carry a Unix mode.
constexpr unsigned kMadeOnUnix = 3;
constexpr unsigned kMadeOnDarwin = 19;
// General purpose flag bit 0: the entry is encrypted.
constexpr unsigned long kEncryptedFlag = 0x1;
constexpr std::size_t kCopyChunk = std::size_t{64} * 1024;

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

struct Entry {
  std::string name;
  bool isFolder = false;
  uint64_t declaredBytes = 0;
};

ZipUnpackResult failed(ZipUnpackOutcome outcome, std::string reason, std::vector<std::string> files = {}) {
  ZipUnpackResult result;
  result.outcome = outcome;
  result.reason = std::move(reason);
  result.files = std::move(files);
  return result;
}

// Why a name may not be unpacked, or nothing when it may.
std::optional<std::string> refusalOfName(std::string_view name, std::size_t maxBytes) {
  if (name.empty()) return "an entry has no name";
  if (name.size() > maxBytes) return "an entry's name is too long";
  if (name.find('\0') != std::string_view::npos) return "an entry's name holds a NUL";
  if (name.find('\\') != std::string_view::npos) return "an entry's name holds a backslash";
  if (name.find(':') != std::string_view::npos) return "an entry's name holds a drive or stream";
  if (name.front() == '/') return "an entry's name is absolute";
  // Compares whole parts between slashes, so "a/../b" is refused at its second part while "a..b"
  // passes. A trailing slash as in "a/" gives one last empty part at start 2, and start 3 then
  // ends the loop.
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, end - start);
    if (part == "..") return "an entry's name leaves the folder";
    start = end + 1;
  }
  return std::nullopt;
}

// The high byte of the version tells who made the entry, and only for these two systems are the
// upper 16 bits read as a mode. With version 0x031E the maker is 3, and attributes 0xA1FF0000 give
// mode 0xA1FF, a link.
bool isSymbolicLink(const unz_file_info64& info) {
  const unsigned madeOn = static_cast<unsigned>(info.version >> 8);
  if (madeOn != kMadeOnUnix && madeOn != kMadeOnDarwin) return false;
  const auto mode = static_cast<mode_t>(info.external_fa >> 16);
  return S_ISLNK(mode);
}

// Makes each missing folder from `target` down to `folder`; refuses to pass through a link.
std::optional<ZipUnpackResult> makeFolders(const fs::path& target, const fs::path& folder) {
  // For /t and /t/a/b the loop tests /t/a, then /t/a/b. A file at the top has the target as its
  // folder, which gives the single part "." and nothing to make.
  fs::path at = target;
  for (const auto& part : folder.lexically_relative(target)) {
    if (part == ".") continue;
    at /= part;
    std::error_code ec;
    // Looks at the link itself; fs::status would follow it and report the folder behind it.
    const auto status = fs::symlink_status(at, ec);
    if (fs::is_symlink(status)) return failed(ZipUnpackOutcome::kRefusedEntry, "a folder is a symbolic link");
    if (fs::exists(status)) {
      if (!fs::is_directory(status)) return failed(ZipUnpackOutcome::kCannotWrite, "a folder's place holds a file");
      continue;
    }
    // A folder that appears after the test above makes create_directory answer false without an
    // error, and that counts as a failure too.
    if (!fs::create_directory(at, ec) || ec) return failed(ZipUnpackOutcome::kCannotWrite, "a folder cannot be made");
  }
  return std::nullopt;
}

// Reads every entry's header and checks it against the rules and limits.
std::optional<ZipUnpackResult> listEntries(void* zip, const ZipUnpackLimits& limits, std::vector<Entry>& entries) {
  uint64_t declaredTotal = 0;
  for (int step = unzGoToFirstFile(zip); step != UNZ_END_OF_LIST_OF_FILE; step = unzGoToNextFile(zip)) {
    if (step != UNZ_OK) return failed(ZipUnpackOutcome::kBroken, "the central directory cannot be read");
    if (entries.size() >= limits.maxEntries) return failed(ZipUnpackOutcome::kTooLarge, "too many entries");
    unz_file_info64 info{};
    std::array<char, 1024> nameBuffer{};
    if (unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), nameBuffer.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
      return failed(ZipUnpackOutcome::kBroken, "an entry's header cannot be read");
    }
    // size_filename is the full length even when the name was cut to fit, so a name of 1024 bytes
    // or more ends here whatever maxNameBytes allows.
    if (info.size_filename >= nameBuffer.size()) return failed(ZipUnpackOutcome::kRefusedEntry, "a name is too long");
    Entry entry;
    // Assigned by length, not as a C string, so that a NUL inside the name is kept for
    // refusalOfName to find.
    entry.name.assign(nameBuffer.data(), info.size_filename);
    if (auto why = refusalOfName(entry.name, limits.maxNameBytes)) {
      return failed(ZipUnpackOutcome::kRefusedEntry, *why);
    }
    if (isSymbolicLink(info)) return failed(ZipUnpackOutcome::kRefusedEntry, "an entry is a symbolic link");
    if (info.flag & kEncryptedFlag) return failed(ZipUnpackOutcome::kRefusedEntry, "an entry is encrypted");
    entry.isFolder = entry.name.back() == '/';
    entry.declaredBytes = info.uncompressed_size;
    // Testing the single size first bounds the sum below: with the default limits it stands at 256
    // MiB at most and grows by at most 64 MiB.
    if (entry.declaredBytes > limits.maxEntryBytes) return failed(ZipUnpackOutcome::kTooLarge, "an entry is too large");
    declaredTotal += entry.declaredBytes;
    if (declaredTotal > limits.maxTotalBytes) return failed(ZipUnpackOutcome::kTooLarge, "the entries are too large");
    entries.push_back(std::move(entry));
  }
  return std::nullopt;
}

// Closes the descriptor however the loop body is left. It must not be copied, as both copies would
// close the same number.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

ZipUnpackResult unpackZipArchive(const fs::path& archive, const fs::path& target, const ZipUnpackLimits& limits) {
  ZipHandle zip(unzOpen64(archive.c_str()));
  if (!zip) return failed(ZipUnpackOutcome::kCannotOpen, "not a zip archive");
  std::vector<Entry> entries;
  if (auto refused = listEntries(zip.get(), limits, entries)) return std::move(*refused);

  const fs::path root = fs::absolute(target).lexically_normal();
  std::error_code ec;
  fs::create_directories(root, ec);
  // Decides in place of ec, and also holds when the folder was there before. It follows links, so
  // the target itself may be a link to a folder; makeFolders tests only what lies below it.
  if (!fs::is_directory(root)) return failed(ZipUnpackOutcome::kCannotWrite, "the folder cannot be made");

  ZipUnpackResult result;
  uint64_t writtenTotal = 0;
  int step = unzGoToFirstFile(zip.get());
  for (const Entry& entry : entries) {
    if (step != UNZ_OK) return failed(ZipUnpackOutcome::kBroken, "an entry cannot be reached", result.files);
    const fs::path place = (root / entry.name).lexically_normal();
    const fs::path folder = entry.isFolder ? place : place.parent_path();
    // The name was checked as text; the joined path must still sit inside the folder.
    const auto inside = place.lexically_relative(root);
    if (inside.empty() || *inside.begin() == "..") {
      return failed(ZipUnpackOutcome::kRefusedEntry, "an entry leaves the folder", result.files);
    }
    if (auto refused = makeFolders(root, folder)) {
      // makeFolders does not know the files written so far, so they are added here.
      refused->files = result.files;
      return std::move(*refused);
    }
    if (entry.isFolder) {
      step = unzGoToNextFile(zip.get());
      continue;
    }
    // fs::remove would delete an empty folder of that name, so a folder is turned away first.
    if (fs::is_directory(fs::symlink_status(place, ec))) {
      return failed(ZipUnpackOutcome::kCannotWrite, "a file's place holds a folder", result.files);
    }
    fs::remove(place, ec);  // a file or a link of that name goes; the new file never follows a link
    if (unzOpenCurrentFile(zip.get()) != UNZ_OK) {
      return failed(ZipUnpackOutcome::kBroken, "an entry cannot be opened", result.files);
    }
    FdCloser out{::open(place.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (out.fd < 0) {
      unzCloseCurrentFile(zip.get());
      return failed(ZipUnpackOutcome::kCannotWrite, "a file cannot be made", result.files);
    }
    // Listed before the first byte is written, so a half-written file is reported after a failure.
    // Two entries of one name are listed twice, the later file having replaced the earlier.
    result.files.push_back(inside.generic_string());
    std::array<char, kCopyChunk> buffer{};
    uint64_t written = 0;
    for (;;) {
      const int n = unzReadCurrentFile(zip.get(), buffer.data(), static_cast<unsigned>(buffer.size()));
      if (n < 0) {
        unzCloseCurrentFile(zip.get());
        return failed(ZipUnpackOutcome::kBroken, "an entry does not inflate", result.files);
      }
      if (n == 0) break;
      // Both counts grow before the chunk is written, so a chunk that crosses a limit never
      // reaches the disk. writtenTotal runs on across entries, while written starts at 0 for each.
      written += static_cast<uint64_t>(n);
      writtenTotal += static_cast<uint64_t>(n);
      // A header may understate its size: the bytes themselves are held to the limits.
      if (written > limits.maxEntryBytes || writtenTotal > limits.maxTotalBytes) {
        unzCloseCurrentFile(zip.get());
        return failed(ZipUnpackOutcome::kTooLarge, "an entry inflates past the limit", result.files);
      }
      if (!writeAll(out.fd, buffer.data(), static_cast<std::size_t>(n))) {
        unzCloseCurrentFile(zip.get());
        return failed(ZipUnpackOutcome::kCannotWrite, "a file cannot be written", result.files);
      }
    }
    // Closing checks the entry's CRC.
    if (unzCloseCurrentFile(zip.get()) != UNZ_OK) {
      return failed(ZipUnpackOutcome::kBroken, "an entry's checksum is wrong", result.files);
    }
    step = unzGoToNextFile(zip.get());
  }
  result.outcome = ZipUnpackOutcome::kUnpacked;
  return result;
}
