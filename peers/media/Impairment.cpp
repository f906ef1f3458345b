/*
 * Turns loss, reorder, duplicate, jitter and stall settings into one decision per packet and
 * tallies the outcomes. The constructor clamps the rates, burst lengths and delays; Decide then
 * tests for loss first and adds up delays only for packets that survive. The draws come from one
 * seeded generator, so the same calls in the same order repeat a run.
 */
#include "peers/media/Impairment.h"

#include <algorithm>

namespace peers {

Impairment::Impairment(ImpairmentConfig config) : config_(std::move(config)), random_(config_.seed) {
  config_.dropRate = std::clamp(config_.dropRate, 0.0, 0.2);
  config_.burstMax = std::clamp(config_.burstMax, 1, 19);
  // Runs after burstMax is clamped, as that is the upper bound here: 5..3 becomes 3..3.
  config_.burstMin = std::clamp(config_.burstMin, 1, config_.burstMax);
  config_.reorderRate = std::clamp(config_.reorderRate, 0.0, 0.5);
  config_.reorderDelayMs = std::clamp(config_.reorderDelayMs, 1, 500);
  config_.duplicateRate = std::clamp(config_.duplicateRate, 0.0, 0.5);
  config_.delayJitterMs = std::clamp(config_.delayJitterMs, 0, 500);
}

Impairment::Decision Impairment::Decide(uint32_t ssrc, uint16_t seq, uint32_t dueMs) {
  Decision d;
  auto burst = std::find_if(bursts_.begin(), bursts_.end(), [&](const auto& b) { return b.first == ssrc; });
  if (burst == bursts_.end()) burst = bursts_.insert(bursts_.end(), {ssrc, 0});
  bool drop = config_.dropList.count({ssrc, seq}) > 0;
  if (burst->second > 0) {
    --burst->second;
    drop = true;
  } else if (config_.dropRate > 0) {
    // A burst starts often enough that dropRate of the packets fall in one.
    const double meanBurst = (config_.burstMin + config_.burstMax) / 2.0;
    // With dropRate 0.1 and bursts of 2 to 4 the mean is 3, so a burst starts with chance 0.033.
    if (unit_(random_) < config_.dropRate / meanBurst) {
      std::uniform_int_distribution<int> length(config_.burstMin, config_.burstMax);
      // This packet is the burst's first, hence one less to go.
      burst->second = length(random_) - 1;
      drop = true;
    }
  }
  if (drop) {
    d.drop = true;
    ++summary_.dropped;
    summary_.droppedPackets.emplace_back(ssrc, seq);
    return d;
  }
  if (config_.delayJitterMs > 0) {
    d.delayMs = std::uniform_int_distribution<uint32_t>(0, static_cast<uint32_t>(config_.delayJitterMs))(random_);
  }
  if (config_.reorderRate > 0 && unit_(random_) < config_.reorderRate) {
    d.delayMs += static_cast<uint32_t>(config_.reorderDelayMs);
    ++summary_.reordered;
  }
  if (config_.duplicateRate > 0 && unit_(random_) < config_.duplicateRate) {
    d.copies = 2;
    ++summary_.duplicated;
  }
  if (config_.stallLengthMs > 0 && dueMs >= config_.stallStartMs &&
      dueMs - config_.stallStartMs < config_.stallLengthMs) {
    // In a stall of 500 from 1000, a packet due at 1200 gains 300 and leaves at 1500, plus any
    // delay added above.
    d.delayMs += config_.stallStartMs + config_.stallLengthMs - dueMs;
    ++summary_.stalled;
  }
  ++summary_.sent;
  return d;
}

}  // namespace peers
