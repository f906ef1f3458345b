/*
 * Runs a PeerHost with peers that only count their stops, to check that both ways of ending a run,
 * time running out and a stop from another thread, stop each peer exactly once.
 */
#include "peers/PeerHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

class CountingPeer : public peers::Peer {
 public:
  explicit CountingPeer(std::atomic<int>& stops) : stops_(stops) {}
  std::string name() const override { return "counting"; }
  uint16_t port() const override { return 0; }
  void stop() override { ++stops_; }

 private:
  std::atomic<int>& stops_;
};

TEST(PeerHost, StopsEveryPeerOnceWhenLifetimeEnds) {
  std::atomic<int> stops{0};
  {
    peers::PeerHost host;
    host.add(std::make_unique<CountingPeer>(stops));
    host.add(std::make_unique<CountingPeer>(stops));
    host.runFor(std::chrono::milliseconds(1));
    EXPECT_EQ(stops, 2);
  }
  EXPECT_EQ(stops, 2);
}

TEST(PeerHost, StopFromAnotherThreadEndsTheRun) {
  std::atomic<int> stops{0};
  peers::PeerHost host;
  host.add(std::make_unique<CountingPeer>(stops));
  // This may land before runFor has begun or while it waits; in either order the run must end well
  // before its hour.
  std::thread stopper([&] { host.stop(); });
  host.runFor(std::chrono::hours(1));
  stopper.join();
  EXPECT_EQ(stops, 1);
}

}  // namespace
