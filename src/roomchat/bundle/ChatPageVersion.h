#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// The version of a chat board page folder, from its "version.dat": the UTF-8 text before the
// first ":" (the whole text without one). Compared as numbers: the text's leading number, 0
// when it has none.
namespace chat_page {

inline constexpr char kVersionFile[] = "version.dat";

// The version text of `folder`: "0" when its version file is missing, "-1" when the file cannot
// be read or is not UTF-8.
std::string versionText(const std::filesystem::path& folder);

// The number a version text stands for.
double versionNumber(std::string_view text);

}  // namespace chat_page
