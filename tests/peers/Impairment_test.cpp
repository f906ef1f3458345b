/*
 * Checks the packet impairment by asking it for decisions one packet at a time, with the time
 * passed in, so no test waits on a clock. Random losses are judged over a long run, while listed
 * drops and the stall are checked at exact packets and times.
 */
#include "peers/media/Impairment.h"

#include <gtest/gtest.h>

namespace {

using peers::Impairment;
using peers::ImpairmentConfig;

// Each call builds a new Impairment, so equal configs start from the same seeded state.
std::vector<bool> Drops(const ImpairmentConfig& config, int packets) {
  Impairment impairment(config);
  std::vector<bool> out;
  for (int i = 0; i < packets; ++i) out.push_back(impairment.Decide(7, static_cast<uint16_t>(i), i * 40u).drop);
  return out;
}

TEST(Impairment, SeededDropsRepeatStayInBoundedBurstsAndNearTheRate) {
  ImpairmentConfig config;
  config.seed = 42;
  config.dropRate = 0.04;
  config.burstMin = 2;
  config.burstMax = 6;
  const auto a = Drops(config, 20000);
  EXPECT_EQ(a, Drops(config, 20000));
  config.seed = 43;
  EXPECT_NE(a, Drops(config, 20000));
  int dropped = 0, run = 0, longest = 0;
  for (bool d : a) {
    dropped += d;
    run = d ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  // Of 20000 packets about 800 should drop; 600 to 1000 pass.
  EXPECT_NEAR(dropped / 20000.0, 0.04, 0.01);
  // Two bursts may touch, but never three of the longest.
  EXPECT_LE(longest, 19);
}

TEST(Impairment, DropListStallAndDuplicates) {
  ImpairmentConfig config;
  config.dropList = {{7, 3}, {8, 3}};
  config.stallStartMs = 1000;
  config.stallLengthMs = 500;
  config.duplicateRate = 0.5;
  config.seed = 3;
  Impairment impairment(config);
  EXPECT_TRUE(impairment.Decide(7, 3, 0).drop);
  EXPECT_FALSE(impairment.Decide(7, 4, 0).drop);
  const auto stalled = impairment.Decide(7, 5, 1100);
  EXPECT_FALSE(stalled.drop);
  // The stall ends at 1000 + 500 = 1500, so a packet at 1100 waits 400; one at 1500 is already
  // past it.
  EXPECT_EQ(stalled.delayMs, 400u);
  EXPECT_EQ(impairment.Decide(7, 6, 1500).delayMs, 0u);
  int twice = 0;
  for (int i = 0; i < 1000; ++i) twice += impairment.Decide(9, static_cast<uint16_t>(i), 0).copies == 2;
  EXPECT_GT(twice, 400);
  EXPECT_LT(twice, 600);
  // The listed {8, 3} is never sent, so it does not count.
  EXPECT_EQ(impairment.Summary().dropped, 1);
}

}  // namespace
