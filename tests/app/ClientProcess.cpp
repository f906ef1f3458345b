#include "ClientProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace apptest {

namespace {
// How often the output and the process are looked at: a real process on a loaded machine.
constexpr auto kPoll = std::chrono::milliseconds(20);
}  // namespace

ClientProcess::ClientProcess(const std::vector<std::string>& argv) : log_(folder_.path() / "out.log") {
  const int out = ::open(log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (out < 0) throw std::runtime_error("cannot open the output file");
  // Everything the child needs is made before the fork: a child of a threaded process may not allocate.
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // These runs are ended by signals, so the client exits with what it still holds (library caches,
  // the last room's views); a sanitizer build's leak check would turn that into status 1.
  std::string sanitizer = "ASAN_OPTIONS=detect_leaks=0";
  std::vector<std::string> kept;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    if (entry.rfind("ASAN_OPTIONS=", 0) == 0) {
      sanitizer = std::string(entry) + ":detect_leaks=0";
    } else {
      kept.emplace_back(entry);
    }
  }
  kept.push_back(sanitizer);
  std::vector<char*> env;
  env.reserve(kept.size() + 1);
  for (auto& e : kept) env.push_back(e.data());
  env.push_back(nullptr);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::setpgid(0, 0);
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execvpe(args[0], args.data(), env.data());
    ::_exit(127);
  }
  ::setpgid(pid_, pid_);  // also here, so the group exists whichever runs first
  ::close(out);
}

ClientProcess::~ClientProcess() {
  ::kill(-pid_, SIGKILL);
  if (!reaped_) ::waitpid(pid_, nullptr, 0);
}

std::string ClientProcess::output() const {
  std::ifstream in(log_);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ClientProcess::waitFor(const std::string& text, std::chrono::seconds limit) const {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (output().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(kPoll);
  }
}

std::optional<ClientProcess::End> ClientProcess::waitForEnd(std::chrono::seconds limit) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int status = 0;
    const pid_t done = reaped_ ? pid_ : ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_ && !reaped_) {
      reaped_ = true;
      End end;
      end.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      end.exited = WIFEXITED(status);
      end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
      return end;
    }
    if (reaped_ || std::chrono::steady_clock::now() - start > limit) return std::nullopt;
    std::this_thread::sleep_for(kPoll);
  }
}

bool ClientProcess::groupGone() const { return ::kill(-pid_, 0) != 0 && errno == ESRCH; }

}  // namespace apptest
