#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Path of a committed fixture under tests/data.
std::filesystem::path dataPath(const std::string& relative);
// The source tree's root.
std::filesystem::path sourceDir();

// A file's permission bits (0 when it cannot be read).
unsigned permissionsOf(const std::filesystem::path& path);

// A fresh private folder, removed with everything in it when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct ProcessResult {
  int exitCode = -1;
  std::string out;
};

// Runs a program with arguments (no shell), feeding `input` on stdin, and returns its
// exit code and standard output.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {});

// Runs a Python script from tests/ with Debian's interpreter (the one with cryptography).
ProcessResult runPython(const std::string& scriptRelativeToTests, const std::vector<std::string>& args,
                        const std::string& input = {});

// The folder where a suite's drawing tests leave PNG files for a person to look at:
// $KUV_PICTURE_DIR when set, else `fallbackName` in the temporary folder; made when missing.
std::filesystem::path pictureDir(const std::string& fallbackName);

// Polls `condition` every millisecond until it holds or `limit` has passed; whether it held. For
// what the kernel finishes a moment after the step the program waited for (a joined thread's
// entry under /proc goes just after the joiner wakes, later on a loaded machine); the program's
// own work is driven on the test's clock instead.
bool holdsWithin(const std::function<bool()>& condition, std::chrono::milliseconds limit = std::chrono::seconds(5));

// Runs the main loop on this thread until pred() holds or the time-out passes (an upper bound
// only, generous for a sanitized build on a loaded machine). Some conditions change on worker
// threads without a task for the main loop, so the loop runs in short slices and the condition
// is checked between them.
bool runMainUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(60));

std::string toHex(const void* data, size_t size);
std::vector<unsigned char> fromHex(const std::string& hex);

}  // namespace testsupport
