/*
 * Judges a page folder from what is on disk, and writes the list that later judgements compare
 * against. pageFault() looks at the needed files, then the version, then the size and MD5 of each
 * recorded file, and returns the first fault it meets. recordPageFiles() writes the lines
 * pageFault() parses, so both must keep the same format. The record has to be made after the last
 * change to the files, since a later edit of a listed file counts as damage.
 */
#include "roomchat/bundle/ChatPageCheck.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "foundation/MD5Extended.h"
#include "platform/AtomicFile.h"
#include "roomchat/bundle/ChatPageVersion.h"

namespace fs = std::filesystem;

namespace chat_page {

namespace {

// What the page loads: without any of them the boards stay empty or unstyled.
constexpr const char* kNeededFiles[] = {kVersionFile, "static/message.html", "js/message2.js", "css/message.css"};
// A version is a number of a few digits, as the service offers it ("1.1").
constexpr size_t kMaxVersionDigits = 9;

struct FileDigest {
  std::string md5;
  uintmax_t size = 0;
};

std::optional<FileDigest> digestOf(const fs::path& path) {
  const auto bytes = platform::AtomicFile::read(path);
  if (!bytes) return std::nullopt;
  return FileDigest{md5Hash(bytes->data(), bytes->size()), bytes->size()};
}

bool isRegular(const fs::path& path) {
  std::error_code ec;
  // symlink_status does not follow links, so a link to a regular file is turned down, as is a
  // missing path.
  return fs::symlink_status(path, ec).type() == fs::file_type::regular;
}

}  // namespace

bool isVersionForm(std::string_view version) {
  // "1.1" splits into "1" and "1". "1." fails on its empty part, ".5" on its empty whole, and
  // "1.2.3" because the part "2.3" still holds a dot.
  const size_t dot = version.find('.');
  const std::string_view whole = version.substr(0, dot);
  const std::string_view part = dot == std::string_view::npos ? std::string_view() : version.substr(dot + 1);
  const auto digits = [](std::string_view text) {
    return !text.empty() && text.size() <= kMaxVersionDigits &&
           text.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return digits(whole) && (dot == std::string_view::npos || digits(part));
}

std::optional<std::string> pageFault(const fs::path& folder) {
  std::error_code ec;
  for (const char* name : kNeededFiles) {
    const fs::path path = folder / name;
    if (!isRegular(path)) return std::string(name) + " is missing";
    // On an error file_size returns the largest value, not 0, so the error code is tested as well.
    if (fs::file_size(path, ec) == 0 || ec) return std::string(name) + " is empty";
  }
  const std::string version = versionText(folder);
  if (!isVersionForm(version)) return "the version \"" + version + "\" is not a version";
  std::ifstream record(folder / kRecordFile);
  if (!record) return std::nullopt;  // a page put in place before records were kept
  std::string line;
  while (std::getline(record, line)) {
    std::istringstream fields(line);
    std::string md5;
    uintmax_t size = 0;
    std::string name;
    // The path is the rest of the line, not one word, so a name with spaces inside stays whole. A
    // blank line counts as damage too.
    if (!(fields >> md5 >> size) || !std::getline(fields >> std::ws, name) || name.empty()) {
      return std::string("its record of files is damaged");
    }
    const fs::path relative(name);
    // An absolute path would replace the folder when joined to it, and ".." could climb out of it,
    // so neither is opened.
    const bool leaves = relative.is_absolute() || std::any_of(relative.begin(), relative.end(),
                                                              [](const fs::path& part) { return part == ".."; });
    const fs::path path = folder / relative;
    if (leaves || !isRegular(path)) return name + " is missing";
    const auto digest = digestOf(path);
    if (!digest || digest->size != size || digest->md5 != md5) return name + " is damaged";
  }
  return std::nullopt;
}

bool recordPageFiles(const fs::path& folder) {
  std::error_code ec;
  std::ostringstream record;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    const std::string name = it->path().lexically_relative(folder).generic_string();
    // The record cannot hold its own digest, and a line break in a name would split its entry in
    // two.
    if (name == kRecordFile || name.find_first_of("\n\r") != std::string::npos) continue;
    const auto digest = digestOf(it->path());
    if (!digest) return false;
    record << digest->md5 << ' ' << digest->size << ' ' << name << '\n';
  }
  // A walk that broke off would leave files unlisted, so no record is written then.
  if (ec) return false;
  return platform::AtomicFile::write(folder / kRecordFile, record.str());
}

}  // namespace chat_page
