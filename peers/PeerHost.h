#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Mutex.h"

namespace peers {

// One loopback server. It binds 127.0.0.1 on a port the system picks when started
// and answers until stopped.
class Peer {
 public:
  virtual ~Peer() = default;
  virtual std::string name() const = 0;
  virtual uint16_t port() const = 0;
  virtual void stop() = 0;
};

// Holds the loopback peers of one run and stops them all, either when asked or when
// its lifetime runs out, so that no peer outlives the test or demo that started it.
class PeerHost {
 public:
  PeerHost() = default;
  ~PeerHost();
  PeerHost(const PeerHost&) = delete;
  PeerHost& operator=(const PeerHost&) = delete;

  void add(std::unique_ptr<Peer> peer);
  const std::vector<std::unique_ptr<Peer>>& peers() const { return peers_; }

  // Blocks until stop() is called or `lifetime` has passed, then stops every peer.
  void runFor(std::chrono::milliseconds lifetime);
  void stop();

 private:
  void stopAll();

  std::vector<std::unique_ptr<Peer>> peers_;
  platform::Mutex mutex_;
  std::condition_variable cv_;
  bool stopRequested_ GUARDED_BY(mutex_) = false;
  bool stopped_ GUARDED_BY(mutex_) = false;
};

}  // namespace peers
