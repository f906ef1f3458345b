/*
 * Feeds send rates with their round trips into the bandwidth estimator and checks the estimate it
 * moves to. Rates are rounded into buckets of 10, a bucket smooths its delays and expires with
 * age, and CalcBandWidth turns the remaining buckets into a step from the current estimate. A step
 * clock controls the ages.
 */
#include "media/CNetBandStat.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "media/StepClock.h"

namespace {

struct Case {
  const char* name;
  std::vector<std::pair<int, uint16_t>> samples;  // (send rate, round trip)
  uint16_t start;
  uint16_t expected;
};

TEST(CNetBandStat, EstimateTable) {
  // A move goes a fifth of the way to the target rate: (4 x 150 + 200) / 5 = 160 upwards, (4 x 150
  // + 120) / 5 = 144 downwards. In the uneven row the mean is 70 / 6, about 11.7, and the maximum
  // of 60 exceeds five times that.
  const Case cases[] = {
      {"even small delays move up a fifth", {{100, 50}, {200, 60}}, 150, 160},
      {"large mean counts as bad: no move up", {{100, 50}, {200, 800}}, 150, 150},
      {"bad delays move down toward the best rate", {{100, 50}, {120, 800}}, 150, 144},
      {"uneven delays (max >= 5 x mean) move down",
       {{90, 2}, {100, 2}, {110, 2}, {120, 2}, {130, 2}, {140, 60}},
       150,
       148},
      {"only delays of 1000 ms: the smallest rate", {{80, 1200}}, 150, 136},
      {"only delays of 1000 ms above the estimate: unchanged", {{300, 1000}}, 150, 150},
      {"rate 49 is ignored", {{49, 10}}, 150, 150},
      {"rate 54 is bucket 50, below the estimate with good delays: unchanged", {{54, 10}}, 150, 150},
      {"rate 55 rounds to 60: bad-delay move goes to 60", {{55, 1100}}, 150, 132},
      {"no samples", {}, 150, 150},
  };
  for (const Case& c : cases) {
    mediatest::StepClock clock;
    CNetBandStat stat;
    stat.m_wBandWidth = c.start;
    for (auto [rate, rtt] : c.samples) stat.AddNetState(rate, rtt);
    EXPECT_EQ(stat.CalcBandWidth(), c.expected) << c.name;
    // The result is also stored, so the next calculation starts from it.
    EXPECT_EQ(stat.m_wBandWidth.load(), c.expected) << c.name;
  }
}

TEST(CNetBandStat, SamplesSmoothAndExpire) {
  mediatest::StepClock clock;
  CNetBandStat stat;
  // Bucket 200: 1000, then (3 x 1000 + 200) / 4 = 800: good enough to count.
  stat.AddNetState(200, 1000);
  // 198 rounds to 200, so this sample is smoothed into the existing bucket instead of opening a
  // new one.
  stat.AddNetState(198, 200);
  EXPECT_EQ(stat.CalcBandWidth(), 150);  // mean 800 > 399: bad delays, 200 not below 150
  // A bucket exactly 600000 ms old is kept, 600001 ms old is dropped.
  clock.Advance(600000);
  stat.AddNetState(100, 1500);           // bucket 100, delay >= 1000
  EXPECT_EQ(stat.CalcBandWidth(), 150);  // bucket 200 still used: n = 1, bad, 200 >= 150
  clock.Advance(1);
  EXPECT_EQ(stat.CalcBandWidth(), 140);  // only bucket 100 left: (100 + 600) / 5
}

}  // namespace
