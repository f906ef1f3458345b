#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace platform {

// One client per sandbox: an exclusive lock on the file "kuvkuv.lock" at the sandbox's root,
// held while the object lives. The kernel lets it go when the process ends, however it ends, so
// a crashed client leaves nothing to clean up. The holder's process id is written into the file
// for the next start to name. Main thread.
class SandboxLock {
 public:
  struct Outcome {
    std::unique_ptr<SandboxLock> lock;  // null: not had
    std::string holder;                 // the holder's process id, when another holds it
    std::string error;                  // why the lock could not be tried, when it could not
  };
  // Creates the root (private) when missing.
  [[nodiscard]] static Outcome acquire(const std::filesystem::path& root);
  ~SandboxLock();
  SandboxLock(const SandboxLock&) = delete;
  SandboxLock& operator=(const SandboxLock&) = delete;

  struct Token {};
  SandboxLock(Token, int fd) : fd_(fd) {}

 private:
  int fd_;
};

}  // namespace platform
