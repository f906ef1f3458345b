#include "peers/PeerHost.h"

namespace peers {

PeerHost::~PeerHost() { stopAll(); }

void PeerHost::add(std::unique_ptr<Peer> peer) { peers_.push_back(std::move(peer)); }

void PeerHost::runFor(std::chrono::milliseconds lifetime) {
  {
    std::unique_lock lock(mutex_);
    cv_.wait_for(lock, lifetime, [this] { return stopRequested_; });
  }
  stopAll();
}

void PeerHost::stop() {
  std::lock_guard lock(mutex_);
  stopRequested_ = true;
  cv_.notify_all();
}

void PeerHost::stopAll() {
  std::lock_guard lock(mutex_);
  if (stopped_) return;
  stopped_ = true;
  for (auto& peer : peers_) peer->stop();
}

}  // namespace peers
