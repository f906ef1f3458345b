// A speaker's audio and video through the RTP stack on a held clock, pulled as the device
// threads pull them: how long pictures stay away after a network stall, and how far the
// latency from a frame's sending to its picture lies from the jitter delay.
#include "PlayoutTimeline.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace mediatest;

namespace {

constexpr int kDelayMs = 2200;
// A picture leaves at the first video pull (every 15 ms) after it fell due; audio stamps
// come 42.67 ms apart, so the time base may sit a few ms off.
constexpr int64_t kOnTimeToleranceMs = 60;

int64_t Latency(const PlayoutTimeline::Picture& p) { return p.shownMs - p.plannedMs; }
bool OnTime(const PlayoutTimeline::Picture& p) { return std::llabs(Latency(p) - kDelayMs) <= kOnTimeToleranceMs; }

}  // namespace

TEST(PlayoutTimeline, VideoIsBackWithinOneKeyFrameIntervalAfterATenSecondStall) {
  constexpr int64_t kStallStart = 8000;
  constexpr int64_t kStallEnd = 18000;
  struct Case {
    const char* name;
    PlayoutTimeline::Stall stall;
    int64_t backlogSpreadMs;
    // From when a picture could be on time again: packets sent after the stall are due a
    // delay after its end; a backlog delivered at the end holds frames due from then on.
    int64_t resumableMs;
  };
  const Case cases[] = {
      {"packets sent during the stall are lost", PlayoutTimeline::Stall::kLost, 0, kStallEnd + kDelayMs},
      {"the sender's backlog arrives at once", PlayoutTimeline::Stall::kDeliveredAtEnd, 0, kStallEnd},
      // A burst takes its time through the network: the channels see the buffer reach the
      // delay long before the newest held packets are in.
      {"the backlog arrives within 400 ms", PlayoutTimeline::Stall::kDeliveredAtEnd, 400, kStallEnd + 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlayoutTimeline::Options o;
    o.jitterDelayMs = kDelayMs;
    o.stall = c.stall;
    o.stallStartMs = kStallStart;
    o.stallLengthMs = kStallEnd - kStallStart;
    o.backlogSpreadMs = c.backlogSpreadMs;
    PlayoutTimeline timeline(o);
    ASSERT_TRUE(timeline.opened());
    timeline.runTo(kStallEnd + kDelayMs + 4000);

    std::optional<PlayoutTimeline::Picture> firstOnTime;
    std::optional<PlayoutTimeline::Picture> previous;
    for (const auto& p : timeline.pictures()) {
      if (p.shownMs < kStallEnd) continue;
      if (!firstOnTime) {
        if (OnTime(p)) firstOnTime = p;
      } else {
        EXPECT_TRUE(OnTime(p)) << "picture sent at " << p.plannedMs << " shown with latency " << Latency(p);
        EXPECT_LE(p.shownMs - previous->shownMs, 100) << "video went dark again at " << previous->shownMs;
      }
      if (firstOnTime) previous = p;
    }
    ASSERT_TRUE(firstOnTime) << "no picture on time after the stall";
    EXPECT_LE(firstOnTime->shownMs, c.resumableMs + PlayoutTimeline::kKeyFrameIntervalMs + kOnTimeToleranceMs)
        << "first picture on time after the stall: sent at " << firstOnTime->plannedMs << ", shown at "
        << firstOnTime->shownMs;
  }
}

// Over half a minute the time base is refreshed from the audio every 5 s: each refresh anchors
// at the moment the audio frame fell due, so the pulls' lateness never adds up.
TEST(PlayoutTimeline, PictureLatencyStaysAtTheJitterDelay) {
  PlayoutTimeline::Options o;
  o.jitterDelayMs = kDelayMs;
  PlayoutTimeline timeline(o);
  ASSERT_TRUE(timeline.opened());
  timeline.runTo(32000);
  double early = 0, late = 0;
  int nEarly = 0, nLate = 0;
  for (const auto& p : timeline.pictures()) {
    EXPECT_GE(Latency(p), kDelayMs) << "shown before its time: sent at " << p.plannedMs;
    if (p.plannedMs < 10000) {
      early += static_cast<double>(Latency(p));
      ++nEarly;
    } else if (p.plannedMs >= 20000) {
      late += static_cast<double>(Latency(p));
      ++nLate;
    }
  }
  ASSERT_GT(nEarly, 200);
  ASSERT_GT(nLate, 200);
  // The video pull sleeps until the next frame is due, so pictures leave at their time (a pull
  // every 15 ms made them 7.5 ms late on average).
  EXPECT_NEAR(early / nEarly, kDelayMs, 1.0) << "mean latency of the first 10 s";
  EXPECT_NEAR(late / nLate, kDelayMs, 1.0) << "mean latency from 20 s on";
}
