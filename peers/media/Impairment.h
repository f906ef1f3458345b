#pragma once

#include <cstdint>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace peers {

// What the link does to the media server's first sends; seeded, so a run repeats.
struct ImpairmentConfig {
  uint32_t seed = 1;
  // Share of packets lost (0..0.2), in bursts of burstMin..burstMax packets (at most 19,
  // so a burst never outruns the client's 20-packet reorder reach).
  double dropRate = 0.0;
  int burstMin = 1;
  int burstMax = 1;
  // Packets dropped on their first send, by (SSRC, sequence number).
  std::set<std::pair<uint32_t, uint16_t>> dropList;
  // Share of packets held back by reorderDelayMs so that later ones overtake them.
  double reorderRate = 0.0;
  int reorderDelayMs = 30;
  // Share of packets sent twice.
  double duplicateRate = 0.0;
  // Extra delay of every packet, uniform in 0..delayJitterMs (at most 500).
  int delayJitterMs = 0;
  // A link outage: packets due in [stallStartMs, stallStartMs + stallLengthMs) after the
  // stream started are held and delivered when it ends (stallLengthMs 0: none).
  uint32_t stallStartMs = 0;
  uint32_t stallLengthMs = 0;
};

struct ImpairmentSummary {
  int sent = 0;
  int dropped = 0;
  int duplicated = 0;
  int reordered = 0;
  int stalled = 0;
  std::vector<std::pair<uint32_t, uint16_t>> droppedPackets;  // (SSRC, seq)
};

// Decides, packet by packet, what happens to a first send: dropped, or sent once or twice
// after a delay.
class Impairment {
 public:
  explicit Impairment(ImpairmentConfig config);

  struct Decision {
    bool drop = false;
    int copies = 1;
    uint32_t delayMs = 0;
  };
  // `dueMs` is the packet's planned send time in ms from the stream's start.
  Decision Decide(uint32_t ssrc, uint16_t seq, uint32_t dueMs);
  const ImpairmentSummary& Summary() const { return summary_; }

 private:
  ImpairmentConfig config_;
  std::mt19937 random_;
  std::uniform_real_distribution<double> unit_{0.0, 1.0};
  std::vector<std::pair<uint32_t, int>> bursts_;  // (SSRC, packets left in its burst)
  ImpairmentSummary summary_;
};

}  // namespace peers
