/*
 * Replaces files through a temporary sibling and a rename, and reads whole files under a size cap.
 * Both public writers go through replace() and differ only in whether it flushes. Failures come
 * back as false or nullopt, and the write path logs them as well. No state is kept between calls.
 */
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/Log.h"

namespace platform {
namespace {

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    // With fd_ at -1 the destructor closes nothing, so the caller now owns the descriptor.
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    // An interrupted call wrote nothing and is repeated. A short write only advances `done`: 10
    // bytes taken as 6 and then 4 need two passes.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

bool AtomicFile::write(const std::filesystem::path& path, std::string_view contents, mode_t mode) {
  return replace(path, contents, mode, true);
}

bool AtomicFile::writeUnflushed(const std::filesystem::path& path, std::string_view contents, mode_t mode) {
  return replace(path, contents, mode, false);
}

bool AtomicFile::replace(const std::filesystem::path& path, std::string_view contents, mode_t mode, bool flush) {
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  // The temporary file lies in the target's folder because rename() cannot cross file systems. For
  // a/b.txt the template is a/.b.txt.XXXXXX, and mkstemp() fills in the last six characters in
  // place.
  std::string temp = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  Fd fd(::mkstemp(temp.data()));  // created 0600 and exclusively: nobody else can open it first
  if (fd.get() < 0) {
    Log::error("could not create a temporary file in %s: %s", folder.c_str(), std::strerror(errno));
    return false;
  }
  // fsync() comes before the rename, so that the new name does not reach the disk ahead of its
  // data.
  const bool ok = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), contents) && (!flush || ::fsync(fd.get()) == 0);
  const int saved = errno;
  // If `ok` is false the chain stops before release(), and the destructor closes the descriptor.
  if (!ok || ::close(fd.release()) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    Log::error("could not write %s: %s", path.c_str(), std::strerror(ok ? errno : saved));
    ::unlink(temp.c_str());
    return false;
  }
  if (!flush) return true;
  // Make the rename itself durable.
  Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new file is already in place, so a failed folder flush does not change the result.
  if (dir.get() >= 0) ::fsync(dir.get());
  return true;
}

std::optional<std::string> AtomicFile::read(const std::filesystem::path& path, size_t maxBytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<size_t>(st.st_size) > maxBytes) {
    return std::nullopt;
  }
  std::string data;
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    // Checked again while reading, since the file can grow after fstat().
    if (data.size() + static_cast<size_t>(n) > maxBytes) return std::nullopt;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

}  // namespace platform
