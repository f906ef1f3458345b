/*
 * Keeps a list of user ids in a small property-list file, written and parsed by hand. Every query
 * reads the file afresh and nothing is cached. An addition reads the list, appends to it and
 * writes the whole text back, so plistOf and ids must agree on the tags and the escaping.
 */
#include "account/ThirdLoginRecord.h"

#include <algorithm>

#include "platform/AppFolders.h"
#include "platform/AtomicFile.h"
#include "platform/Log.h"
#include "platform/MainThread.h"

namespace {

constexpr char kOpen[] = "<string>";
constexpr char kClose[] = "</string>";

std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One pass over the input, so produced characters are never decoded again: "&amp;lt;" gives
// "&lt;", not "<". Each branch advances by the entity's length less one, as the loop adds the last
// step. Unknown entities are copied as they stand.
std::string unescaped(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 5, "&amp;") == 0) {
      out += '&';
      i += 4;
    } else if (text.compare(i, 4, "&lt;") == 0) {
      out += '<';
      i += 3;
    } else if (text.compare(i, 4, "&gt;") == 0) {
      out += '>';
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string plistOf(const std::vector<std::string>& ids) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      "<plist version=\"1.0\">\n<array>\n";
  for (const auto& id : ids) out += "\t" + std::string(kOpen) + escaped(id) + kClose + "\n";
  out += "</array>\n</plist>\n";
  return out;
}

}  // namespace

std::filesystem::path ThirdLoginRecord::file() { return platform::AppFolders::library() / kFileName; }

std::vector<std::string> ThirdLoginRecord::ids() {
  std::vector<std::string> out;
  const auto text = platform::AtomicFile::read(file());
  if (!text || text->find("<array>") == std::string::npos) return out;
  size_t at = 0;
  while ((at = text->find(kOpen, at)) != std::string::npos) {
    // The array size counts the terminating zero, hence the minus one. In "\t<string>42</string>"
    // the tag is at 1, begin is 9, end is 11, and the search resumes at 20.
    const size_t begin = at + sizeof(kOpen) - 1;
    const size_t end = text->find(kClose, begin);
    // An unclosed entry ends the parse, keeping the ids found before it.
    if (end == std::string::npos) break;
    out.push_back(unescaped(text->substr(begin, end - begin)));
    at = end + sizeof(kClose) - 1;
  }
  return out;
}

bool ThirdLoginRecord::isFirstLogin(const std::string& userId) {
  const auto known = ids();
  return std::find(known.begin(), known.end(), userId) == known.end();
}

bool ThirdLoginRecord::add(const std::string& userId) {
  KUV_ASSERT_MAIN_THREAD();
  auto known = ids();
  // Nothing checks for an id already present; a repeat adds a second entry, which leaves the
  // answer of isFirstLogin unchanged.
  known.push_back(userId);
  if (platform::AtomicFile::write(file(), plistOf(known))) return true;
  platform::Log::error("account: the first-login record could not be written");
  return false;
}
