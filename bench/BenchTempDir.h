#pragma once
// A fresh directory for a benchmark's files under the system's temporary directory (TMPDIR
// when set, as on a build machine whose /tmp is small or shared).

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace benchsupport {

inline std::string MakeTempDir(const std::string& prefix) {
  std::string templ = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (mkdtemp(templ.data()) == nullptr) throw std::runtime_error("cannot make a directory under " + templ);
  return templ;
}

}  // namespace benchsupport
