/*
 * Holds peers and stops them in one pass: stop() only sets a flag that wakes runFor(), while
 * runFor() and the destructor both reach stopAll(), where stopped_ turns later calls into no-ops.
 */
#include "peers/PeerHost.h"

#include "platform/Mutex.h"

namespace peers {

PeerHost::~PeerHost() { stopAll(); }

void PeerHost::add(std::unique_ptr<Peer> peer) { peers_.push_back(std::move(peer)); }

void PeerHost::runFor(std::chrono::milliseconds lifetime) {
  {
    platform::MutexLock lock(mutex_);
    lock.waitFor(cv_, lifetime, [this]() REQUIRES(mutex_) { return stopRequested_; });
  }
  stopAll();
}

void PeerHost::stop() {
  platform::MutexLock lock(mutex_);
  stopRequested_ = true;
  cv_.notify_all();
}

void PeerHost::stopAll() {
  platform::MutexLock lock(mutex_);
  if (stopped_) return;
  stopped_ = true;
  for (auto& peer : peers_) peer->stop();
}

}  // namespace peers
