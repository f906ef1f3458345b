#pragma once

#include <memory>

#include "platform/Reachability.h"

namespace platform {

// For tests: while it lives, every Reachability monitor reads its status from here. A change
// reaches started monitors on the main loop (run it to see the notices).
class FakeReachability {
 public:
  // Local Wi-Fi follows the internet status: Wi-Fi when it is Wi-Fi, else not reachable.
  explicit FakeReachability(NetworkStatus internet = NetworkStatus::ReachableViaWiFi);
  FakeReachability(NetworkStatus internet, NetworkStatus localWiFi);
  ~FakeReachability();  // the Linux source again
  FakeReachability(const FakeReachability&) = delete;
  FakeReachability& operator=(const FakeReachability&) = delete;

  void setStatus(NetworkStatus internet);
  void setStatus(NetworkStatus internet, NetworkStatus localWiFi);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace platform
