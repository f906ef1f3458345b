/*
 * Walks a zip archive twice with minizip's cursor: the first pass checks entries and lists them,
 * the second writes them out. readEntry judges the entry under the cursor and copyCurrent writes
 * it, and both put the cause of a failure into the result's reason. One byte count runs through
 * all the copies, so the size limit covers the archive as a whole and not each file. Both helpers
 * need the cursor to stand on an entry already.
 */
#include "roomchat/bundle/SafeZipExtract.h"

#include <minizip/unzip.h>
#include <sys/stat.h>

#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "platform/AppFolders.h"

namespace {

// The longest entry name read; longer names are refused.
constexpr size_t kMaxNameBytes = 1024;
// Bytes copied per read.
constexpr size_t kCopyChunk = size_t{64} * 1024;
// A Unix file type kept in the upper half of an entry's external attributes.
constexpr uint32_t kUnixModeShift = 16;

// Lets the unique_ptr close the archive on each early return of the extraction.
struct ZipCloser {
  void operator()(void* file) const { unzClose(file); }
};
using ZipHandle = std::unique_ptr<void, ZipCloser>;

struct Entry {
  std::string name;
  bool isFolder = false;
};

// The entry under the cursor, or the reason it is refused.
std::optional<Entry> readEntry(unzFile zip, std::string& reason) {
  unz_file_info64 info{};
  // One byte more than the longest name, so a name of exactly 1024 bytes still has its terminator.
  std::array<char, kMaxNameBytes + 1> name{};
  if (unzGetCurrentFileInfo64(zip, &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
    reason = "unreadable entry";
    return std::nullopt;
  }
  // size_filename is the length stored in the archive, not the count copied, so a name cut off by
  // the buffer is noticed here. Refusing the empty name also keeps front() and back() below valid.
  if (info.size_filename == 0 || info.size_filename > kMaxNameBytes) {
    reason = "entry name empty or too long";
    return std::nullopt;
  }
  // Built from the stored length and not as a C string, so a NUL inside the name survives to be
  // found by the next check.
  Entry entry{std::string(name.data(), info.size_filename), false};
  if (entry.name.find('\0') != std::string::npos || entry.name.find('\\') != std::string::npos) {
    reason = "entry name with a NUL or a backslash";
    return std::nullopt;
  }
  if (entry.name.front() == '/') {
    reason = "absolute entry name";
    return std::nullopt;
  }
  // Compared part by part: "a/../b" is refused, while "a..b" is an ordinary name.
  for (const auto& part : std::filesystem::path(entry.name)) {
    if (part == "..") {
      reason = "entry name with \"..\"";
      return std::nullopt;
    }
  }
  // For example, attributes of 0xA1FF0000 shift down to 0xA1FF, whose type bits 0xA000 mean a
  // symbolic link.
  const auto mode = static_cast<uint32_t>(info.external_fa >> kUnixModeShift);
  if ((mode & S_IFMT) == S_IFLNK) {
    reason = "symbolic link entry";
    return std::nullopt;
  }
  if ((info.flag & 1U) != 0) {
    reason = "encrypted entry";
    return std::nullopt;
  }
  entry.isFolder = entry.name.back() == '/';
  // Type bits of zero pass, since an archive need not carry a Unix mode.
  if ((mode & S_IFMT) != 0 && (mode & S_IFMT) != S_IFREG && (mode & S_IFMT) != S_IFDIR) {
    reason = "entry that is neither a file nor a folder";
    return std::nullopt;
  }
  return entry;
}

// Copies the current entry to target in chunks and adds to the caller's running count. On failure
// it answers false with the reason set and may leave a partial file.
bool copyCurrent(unzFile zip, const std::filesystem::path& target, uint64_t& written, uint64_t maxBytes,
                 std::string& reason) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    reason = "entry cannot be opened";
    return false;
  }
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  std::vector<char> chunk(kCopyChunk);
  bool ok = static_cast<bool>(out);
  if (!ok) reason = "cannot write " + target.filename().string();
  while (ok) {
    const int got = unzReadCurrentFile(zip, chunk.data(), static_cast<unsigned>(chunk.size()));
    if (got == 0) break;
    if (got < 0) {
      reason = "damaged entry";
      ok = false;
      break;
    }
    // Counted before the write, so the chunk that crosses the limit never reaches the disk.
    // Reaching exactly maxBytes is still allowed.
    written += static_cast<uint64_t>(got);
    if (written > maxBytes) {
      reason = "archive larger than allowed when unpacked";
      ok = false;
      break;
    }
    out.write(chunk.data(), got);
    if (!out) {
      reason = "cannot write " + target.filename().string();
      ok = false;
    }
  }
  // The CRC is checked when the entry is closed after it was read whole.
  if (unzCloseCurrentFile(zip) != UNZ_OK && ok) {
    // Set only when the copy went well so far, so an earlier reason is not overwritten.
    reason = "entry fails its checksum";
    ok = false;
  }
  return ok;
}

}  // namespace

ZipExtractResult extractZipSafely(const std::filesystem::path& archive, const std::filesystem::path& folder,
                                  const ZipLimits& limits) {
  ZipExtractResult result;
  ZipHandle zip(unzOpen64(archive.c_str()));
  if (!zip) {
    result.notAnArchive = true;
    result.reason = "not a zip archive";
    return result;
  }
  unz_global_info64 global{};
  if (unzGetGlobalInfo64(zip.get(), &global) != UNZ_OK) {
    result.reason = "unreadable archive directory";
    return result;
  }
  if (global.number_entry > limits.maxEntries) {
    result.reason = "too many entries";
    return result;
  }
  // First every entry is checked, so a refused archive writes nothing.
  std::vector<Entry> entries;
  for (int at = unzGoToFirstFile(zip.get()); at == UNZ_OK; at = unzGoToNextFile(zip.get())) {
    auto entry = readEntry(zip.get(), result.reason);
    if (!entry) return result;
    // A second barrier after the name checks: the name must also resolve against the destination
    // folder.
    if (!platform::AppFolders::resolve(folder, entry->name)) {
      result.reason = "entry outside the folder";
      return result;
    }
    entries.push_back(std::move(*entry));
    // Counts the entries really walked, besides the number the archive states about itself.
    if (entries.size() > limits.maxEntries) {
      result.reason = "too many entries";
      return result;
    }
  }
  std::error_code ec;
  platform::AppFolders::createPrivateDirectories(folder, ec);
  if (ec) {
    result.reason = "cannot make the folder";
    return result;
  }
  uint64_t written = 0;
  size_t index = 0;
  // The same walk as before, so index pairs the cursor with its checked entry. An entry beyond the
  // checked list ends the loop unwritten.
  for (int at = unzGoToFirstFile(zip.get()); at == UNZ_OK; at = unzGoToNextFile(zip.get()), ++index) {
    if (index >= entries.size()) break;
    // Dereferenced without a test because the first pass turned away names that do not resolve.
    const auto target = *platform::AppFolders::resolve(folder, entries[index].name);
    // A file may come without an entry for its folder, so "js/app.js" makes "js" first.
    platform::AppFolders::createPrivateDirectories(entries[index].isFolder ? target : target.parent_path(), ec);
    if (ec) {
      result.reason = "cannot make a folder of the archive";
      return result;
    }
    if (entries[index].isFolder) continue;
    if (!copyCurrent(zip.get(), target, written, limits.maxTotalBytes, result.reason)) return result;
  }
  result.ok = true;
  return result;
}
