#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace apptest {

// A program run in the background, in a process group of its own, its standard output and error
// going to a file the test reads while it runs: for signalling a running client and watching it
// end. What is left of the group when the object goes is killed.
class ClientProcess {
 public:
  explicit ClientProcess(const std::vector<std::string>& argv);
  ~ClientProcess();
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  pid_t pid() const { return pid_; }
  std::string output() const;
  // Whether `text` showed in the output within `limit` (an upper bound: the wait ends with it).
  bool waitFor(const std::string& text, std::chrono::seconds limit) const;

  struct End {
    bool exited = false;  // false: killed by a signal
    int status = -1;      // the exit status, or the signal's number
    double seconds = 0;   // from the call to waitForEnd
  };
  // Waits up to `limit` for the program to end; nothing when it did not.
  std::optional<End> waitForEnd(std::chrono::seconds limit);
  // Whether no process of the group is left (children that outlived the program included).
  bool groupGone() const;

 private:
  testsupport::TempDir folder_;
  std::filesystem::path log_;
  pid_t pid_ = -1;
  bool reaped_ = false;
};

}  // namespace apptest
