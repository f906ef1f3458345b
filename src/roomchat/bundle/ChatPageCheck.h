#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// What makes a chat board page folder usable, checked before an update is swapped in and on the
// local page at every start:
// - the files the page loads ("version.dat", "static/message.html", "js/message2.js",
//   "css/message.css") are there, as regular files that are not empty;
// - its version has a version's form: a whole number with at most one decimal part ("1", "1.1",
//   "12.03"), so no "1e999", "inf" or "-1" can outrank every later page;
// - every file listed in the folder's own record of what was put in place (written when the page
//   was installed or copied) still has its size and digest, so a damaged file is noticed.
//
// Any thread; one folder is checked or recorded by one caller at a time.
namespace chat_page {

// The record of a page folder's files: one line "<md5> <size> <path>" per regular file.
inline constexpr char kRecordFile[] = ".pagefiles";

// Whether `version` (the text before the first ":") has a page version's form.
[[nodiscard]] bool isVersionForm(std::string_view version);

// Why the page in `folder` may not be shown ("js/message2.js is missing", ...), or nothing.
[[nodiscard]] std::optional<std::string> pageFault(const std::filesystem::path& folder);

// Writes `folder`'s record (replacing one an archive may have brought). False when it cannot.
bool recordPageFiles(const std::filesystem::path& folder);

}  // namespace chat_page
