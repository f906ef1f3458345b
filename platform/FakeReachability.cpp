/*
 * Feeds Reachability two stored statuses in place of its usual source while an instance lives. The
 * constructor stores both before it installs the lambda that reads them, and the destructor clears
 * the source again.
 */
#include "platform/FakeReachability.h"

#include <atomic>

namespace platform {

namespace {
NetworkStatus wifiFollowing(NetworkStatus internet) {
  return internet == NetworkStatus::ReachableViaWiFi ? NetworkStatus::ReachableViaWiFi : NetworkStatus::NotReachable;
}
}  // namespace

struct FakeReachability::State {
  std::atomic<NetworkStatus> internet;
  std::atomic<NetworkStatus> localWiFi;
};

FakeReachability::FakeReachability(NetworkStatus internet) : FakeReachability(internet, wifiFollowing(internet)) {}

FakeReachability::FakeReachability(NetworkStatus internet, NetworkStatus localWiFi)
    : state_(std::make_shared<State>()) {
  state_->internet.store(internet);
  state_->localWiFi.store(localWiFi);
  // The lambda shares ownership of the state, so a copy still running after the destructor reads
  // live memory.
  Reachability::setSource([state = state_](Reachability::Kind kind) {
    return kind == Reachability::Kind::Internet ? state->internet.load() : state->localWiFi.load();
  });
}

FakeReachability::~FakeReachability() { Reachability::setSource(nullptr); }

void FakeReachability::setStatus(NetworkStatus internet) { setStatus(internet, wifiFollowing(internet)); }

void FakeReachability::setStatus(NetworkStatus internet, NetworkStatus localWiFi) {
  // Both values are stored before the notice, so a monitor that reads in response finds the new
  // pair.
  state_->internet.store(internet);
  state_->localWiFi.store(localWiFi);
  Reachability::sourceChanged();
}

}  // namespace platform
