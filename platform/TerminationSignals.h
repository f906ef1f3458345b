#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace platform {

// SIGINT and SIGTERM as requests to end the run rather than deaths: while the object lives, each
// is caught by a handler that only writes the signal's number into a pipe, and a thread of this
// object reads it and posts `onSignal(number)` to the main run loop, where the program ends its
// run the way it ends it otherwise (a window closed, a walk done). A second signal while the
// first is being handled takes the default action at once: a run that hangs on its way out can
// still be ended.
//
// Handlers rather than a blocked mask: a mask is inherited by the processes the client starts
// (the web engine's), a handler is not. The handlers are in place before any library's: SDL
// installs its own only where it finds the default one. Make the object on the main thread
// before anything else starts; one at a time. The destructor puts the previous handlers back and
// joins the thread.
class TerminationSignals {
 public:
  using Handler = std::function<void(int signal)>;
  static std::unique_ptr<TerminationSignals> install(Handler onSignal);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // The first signal caught (0: none so far). Any thread.
  [[nodiscard]] int received() const { return received_.load(); }

  struct Token {};
  TerminationSignals(Token, int readEnd, int writeEnd, Handler onSignal);

 private:
  void watch();

  int readEnd_;
  int writeEnd_;
  Handler onSignal_;
  std::atomic<int> received_{0};
  std::thread watcher_;
};

}  // namespace platform
