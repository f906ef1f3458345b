/*
 * Turns SIGINT and SIGTERM into a callback on the main run loop. The handler does no more than
 * write a byte to a pipe; the watcher thread reads it, records the number and posts the callback.
 * install() and the destructor swap the process-wide signal actions, so the globals serve one
 * object at a time.
 */
#include "platform/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/RunLoop.h"

namespace platform {

namespace {

// What the handler may touch: plain atomics, set before the handlers go in.
std::atomic<int> g_writeEnd{-1};
std::atomic<bool> g_caught{false};
constexpr int kSignals[] = {SIGINT, SIGTERM};
struct sigaction g_previous[2];

void onSignal(int number) {
  if (g_caught.exchange(true)) {
    // Asked again while ending: the default action, now.
    ::signal(number, SIG_DFL);
    ::raise(number);
    // The signal stays blocked while its own handler runs, so the raised one is delivered on
    // return.
    return;
  }
  // The interrupted code may be about to read errno, which write() can change.
  const int saved = errno;
  const auto byte = static_cast<unsigned char>(number);
  [[maybe_unused]] const auto written = ::write(g_writeEnd.load(), &byte, 1);
  errno = saved;
}

// The byte that tells the watcher to end (no signal has the number 0).
constexpr unsigned char kQuit = 0;

}  // namespace

std::unique_ptr<TerminationSignals> TerminationSignals::install(Handler handler) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return nullptr;
  auto signals = std::make_unique<TerminationSignals>(Token{}, ends[0], ends[1], std::move(handler));
  g_caught = false;
  g_writeEnd = ends[1];
  struct sigaction action {};
  action.sa_handler = &onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &action, &g_previous[i]);
  return signals;
}

TerminationSignals::TerminationSignals(Token, int readEnd, int writeEnd, Handler onSignal)
    : readEnd_(readEnd), writeEnd_(writeEnd), onSignal_(std::move(onSignal)) {
  watcher_ = std::thread([this] { watch(); });
}

TerminationSignals::~TerminationSignals() {
  // Handlers go back first, then the quit byte ends the watcher, and the pipe is closed only after
  // the join, when watch() no longer reads it.
  for (size_t i = 0; i < std::size(kSignals); ++i) ::sigaction(kSignals[i], &g_previous[i], nullptr);
  [[maybe_unused]] const auto written = ::write(writeEnd_, &kQuit, 1);
  if (watcher_.joinable()) watcher_.join();
  g_writeEnd = -1;
  ::close(readEnd_);
  ::close(writeEnd_);
}

void TerminationSignals::watch() {
  for (;;) {
    unsigned char byte = kQuit;
    const auto n = ::read(readEnd_, &byte, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || byte == kQuit) return;
    const int number = byte;
    int none = 0;
    received_.compare_exchange_strong(none, number);
    // The task carries its own copy of the handler, so it does not need this object to be alive
    // when it runs.
    RunLoop::main().postAsync([handler = onSignal_, number] { handler(number); });
  }
}

}  // namespace platform
