#include "platform/SandboxLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/AppFolders.h"

namespace platform {

namespace {

constexpr char kLockFile[] = "kuvkuv.lock";

// The first line of the file: the holder's process id (a few digits).
std::string readHolder(int fd) {
  char text[32] = {};
  const auto n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return {};
  std::string holder(text, static_cast<size_t>(n));
  holder.erase(holder.find_first_not_of("0123456789") == std::string::npos ? holder.size()
                                                                           : holder.find_first_not_of("0123456789"));
  return holder;
}

}  // namespace

SandboxLock::Outcome SandboxLock::acquire(const std::filesystem::path& root) {
  Outcome outcome;
  std::error_code ec;
  AppFolders::createPrivateDirectories(root, ec);
  if (ec) {
    outcome.error = "cannot make " + root.string() + ": " + ec.message();
    return outcome;
  }
  const auto path = root / kLockFile;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    outcome.error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return outcome;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      outcome.holder = readHolder(fd);
    } else {
      outcome.error = "cannot lock " + path.string() + ": " + std::strerror(error);
    }
    ::close(fd);
    return outcome;
  }
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Should it fail, the lock holds all the same; only the holder's name is missing.
  [[maybe_unused]] const bool named =
      ::ftruncate(fd, 0) == 0 && ::pwrite(fd, pid.data(), pid.size(), 0) == static_cast<ssize_t>(pid.size());
  outcome.lock = std::make_unique<SandboxLock>(Token{}, fd);
  return outcome;
}

SandboxLock::~SandboxLock() {
  // The holder's name goes first, then the lock with the descriptor.
  [[maybe_unused]] const int cleared = ::ftruncate(fd_, 0);
  ::close(fd_);
}

}  // namespace platform
