#include "media/RtpLossList.h"

#include <gtest/gtest.h>

#include "MediaClips.h"

namespace {

// Fills a ring with packets of the given sequence numbers (time stamp 40 ms per number).
void fill(RtpPacketRing& ring, const std::vector<int>& seqs) {
  for (int s : seqs) {
    auto bytes = mediatest::makeDatagram(96, false, static_cast<uint16_t>(s), 10000u + static_cast<uint32_t>(s) * 40u,
                                         3, std::nullopt, {1});
    CRtpDataFrame f(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                    static_cast<int>(bytes.size()));
    bool wasEmpty = false;
    int discarded = 0;
    ring.Put(f, 0, wasEmpty, discarded);
  }
}

struct Report {
  std::vector<std::pair<int, int>> entries;  // (sequence, age)
  int requested = 0;
};

Report check(RtpPacketRing& ring, bool video, int jitter, uint32_t now, int maximum = 128, int interval = 180,
             int firstAge = 300) {
  unsigned short seqs[128], ages[128];
  Report r;
  const int n =
      RtpLossList::CheckLostFrame(ring, video, jitter, now, seqs, ages, maximum, interval, firstAge, r.requested);
  for (int i = 0; i < n; ++i) r.entries.emplace_back(seqs[i], ages[i]);
  return r;
}

}  // namespace

TEST(RtpLossList, AgesFromTheNearestLaterPacketNewestFirst) {
  RtpPacketRing ring;
  ring.Allocate(64);
  // 10 .. 20 with 13 and 17 missing; audio step = min(120 / 11 + 1, 150) = 11 ms.
  fill(ring, {10, 11, 12, 14, 15, 16, 18, 19, 20});
  const Report r = check(ring, false, 120, 50000, 128, 180, 0);
  // 17: newest 20 (800 ms) - anchor 18 (720 ms) = 80, plus one step = 91; 13: 240 + 11.
  EXPECT_EQ(r.entries, (std::vector<std::pair<int, int>>{{17, 91}, {13, 251}}));
  EXPECT_EQ(r.requested, 2);
}

TEST(RtpLossList, FirstReportWaitsForTheAgeAndRepeatsAfterTheInterval) {
  RtpPacketRing ring;
  ring.Allocate(64);
  fill(ring, {10, 12, 13, 14});  // 11 missing, age 120 + step
  EXPECT_TRUE(check(ring, false, 120, 1000, 128, 180, 300).entries.empty()) << "too young";
  const Report first = check(ring, false, 120, 1000, 128, 180, 100);
  ASSERT_EQ(first.entries.size(), 1u);
  EXPECT_EQ(ring.State(1), 2);
  EXPECT_TRUE(check(ring, false, 120, 1100, 128, 180, 100).entries.empty()) << "within the interval";
  EXPECT_EQ(check(ring, false, 120, 1180, 128, 180, 100).entries.size(), 1u);
  EXPECT_EQ(ring.State(1), 3);
  // A given interval below 80 ms is raised to 80.
  EXPECT_TRUE(check(ring, false, 120, 1200, 128, 10, 100).entries.empty());
  EXPECT_EQ(check(ring, false, 120, 1260, 128, 10, 100).entries.size(), 1u);
}

TEST(RtpLossList, VideoStepIsAtLeastEightyMilliseconds) {
  RtpPacketRing ring;
  ring.Allocate(128);
  // 40 filled slots, newest 49, 48 missing; all packets carry time stamps far apart except
  // that the gap's age is the step alone when its anchor is the newest packet.
  std::vector<int> seqs;
  for (int s = 10; s < 50; ++s) seqs.push_back(s == 48 ? 49 : s);
  seqs.pop_back();
  fill(ring, seqs);
  ASSERT_EQ(ring.Filled(), 40);
  const Report r = check(ring, true, 120, 1, 128, 180, 0);
  ASSERT_EQ(r.entries.size(), 1u);
  EXPECT_EQ(r.entries[0], std::make_pair(48, 80));  // step max(120 / 40 + 1, 80)
  RtpPacketRing audio;
  audio.Allocate(128);
  fill(audio, seqs);
  EXPECT_EQ(check(audio, false, 120, 1, 128, 180, 0).entries[0], std::make_pair(48, 4));
}

TEST(RtpLossList, ReportsBeyondTheMaximumAreCountedButNotWritten) {
  RtpPacketRing ring;
  ring.Allocate(64);
  fill(ring, {10, 12, 14, 16, 18});
  const Report r = check(ring, false, 120, 1, 2, 180, 0);
  EXPECT_EQ(r.entries.size(), 2u);
  EXPECT_EQ(r.requested, 4);
}

TEST(RtpLossList, NothingWithFewerThanTwoSlots) {
  RtpPacketRing ring;
  ring.Allocate(16);
  fill(ring, {10});
  EXPECT_EQ(check(ring, false, 120, 1, 128, 180, 0).requested, 0);
}
