/*
 * Binary whole-file write and read for tests: no line ends are translated, and a file that cannot
 * be opened reads back as an empty string.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Writes `text` to `path`, making its folders.
inline void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
