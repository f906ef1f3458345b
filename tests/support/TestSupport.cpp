/*
 * Shared helpers for the tests: fixture paths, a temporary folder tied to an object's life, child
 * processes with piped input and output, hex conversion and bounded waiting. runPython only builds
 * a command line; runProcess does the forking, feeding and collecting. The two waits differ in
 * what happens between checks: holdsWithin sleeps, while runMainUntil turns the main loop so that
 * its tasks can make the condition true.
 */
#include "support/TestSupport.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <thread>

#include "platform/RunLoop.h"

namespace testsupport {

std::filesystem::path dataPath(const std::string& relative) {
  return std::filesystem::path(KUV_TEST_DATA_DIR) / relative;
}

std::filesystem::path sourceDir() { return KUV_SOURCE_DIR; }

unsigned permissionsOf(const std::filesystem::path& path) {
  struct stat st {};
  // The mask drops the file type but keeps the set-id and sticky bits: a regular file's mode
  // 0100644 gives 0644.
  return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TempDir::TempDir() {
  std::string templ = (std::filesystem::temp_directory_path() / "kuvtest-XXXXXX").string();
  // mkdtemp replaces the X's in place, so templ must be writable and holds the real name only
  // after the call.
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
  path_ = templ;
}

TempDir::~TempDir() {
  // The error_code overload reports a failed removal without throwing it; an exception leaving a
  // destructor would end the process.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input) {
  int inPipe[2], outPipe[2];
  // Close-on-exec drops the child's spare copies of the pipe ends. Without it the child would hold
  // the write end of its own stdin and never see end of file. The copies dup2 makes on 0 and 1 do
  // not inherit the flag.
  if (pipe2(inPipe, O_CLOEXEC) != 0 || pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only when execvp fails. _exit skips the exit handlers and buffered output copied
    // from the parent by fork.
    _exit(127);
  }
  // While the parent still held outPipe[1], its read could not report end of file after the
  // child's exit.
  close(inPipe[0]);
  close(outPipe[1]);
  ProcessResult result;
  size_t written = 0;
  bool inOpen = true;
  if (input.empty()) {
    close(inPipe[1]);
    inOpen = false;
  }
  char buf[65536];
  for (;;) {
    // poll skips a negative descriptor, so once the input is closed just the output is watched.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {inOpen ? inPipe[1] : -1, POLLOUT, 0}};
    if (poll(fds, 2, -1) < 0) break;
    if (inOpen && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(inPipe[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // Closing the pipe is what tells the child its input has ended. A short write leaves it open
      // and goes on from `written` next time round.
      if (n < 0 || written == input.size()) {
        close(inPipe[1]);
        inOpen = false;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = read(outPipe[0], buf, sizeof buf);
      if (n <= 0) break;
      result.out.append(buf, static_cast<size_t>(n));
    }
  }
  if (inOpen) close(inPipe[1]);
  close(outPipe[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal gives -1, which no normal exit code can equal.
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

ProcessResult runPython(const std::string& script, const std::vector<std::string>& args, const std::string& input) {
  std::vector<std::string> argv{KUV_PYTHON, (std::filesystem::path(KUV_SOURCE_DIR) / "tests" / script).string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return runProcess(argv, input);
}

std::string toHex(const void* data, size_t size) {
  static const char* digits = "0123456789abcdef";
  const auto* p = static_cast<const unsigned char*>(data);
  std::string out;
  out.reserve(size * 2);
  for (size_t i = 0; i < size; ++i) {
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 15]);
  }
  return out;
}

std::vector<unsigned char> fromHex(const std::string& hex) {
  std::vector<unsigned char> out;
  int hi = -1;
  // Characters that are not hex digits are skipped and hi keeps the first digit of a pair, so "4a
  // 6F" gives the bytes 0x4a and 0x6f.
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      continue;
    if (hi < 0)
      hi = v;
    else {
      out.push_back(static_cast<unsigned char>(hi << 4 | v));
      hi = -1;
    }
  }
  return out;
}

std::filesystem::path pictureDir(const std::string& fallbackName) {
  const char* chosen = std::getenv("KUV_PICTURE_DIR");
  // A variable that is set but empty counts as unset.
  std::filesystem::path dir =
      chosen && *chosen ? std::filesystem::path(chosen) : std::filesystem::temp_directory_path() / fallbackName;
  std::filesystem::create_directories(dir);
  return dir;
}

bool holdsWithin(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is asked before the clock, so even a zero limit gives it one chance.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool runMainUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    platform::RunLoop::main().runUntil(pred, std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace testsupport
