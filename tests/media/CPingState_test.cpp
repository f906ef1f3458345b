#include "media/CPingState.h"

#include <gtest/gtest.h>

#include "media/StepClock.h"

namespace {

TEST(CPingState, LossNeedsSixRecordsAndCountsRequestsInFlight) {
  mediatest::StepClock clock;
  CPingState state;
  // No echo at all: the computations before requests 2..6 see 1..5 records.
  for (int i = 1; i <= 6; ++i) {
    state.AddSendPingRecord(clock.Tick());
    EXPECT_EQ(state.GetPingLostPercent(), 0) << "before request " << i + 1;
    clock.Advance(3000);
  }
  state.AddSendPingRecord(clock.Tick());  // 7th: sees 6 unanswered records
  EXPECT_EQ(state.GetPingLostPercent(), 100);
  EXPECT_FALSE(state.IsHavePingData());
}

TEST(CPingState, MeanRoundTripAndLossOverWindow) {
  mediatest::StepClock clock;
  CPingState state;
  // Six requests 3 s apart; echoes for the first four after 40, 60, 80, 100 ms.
  uint32_t sent[6];
  for (int i = 0; i < 6; ++i) {
    sent[i] = clock.Tick();
    state.AddSendPingRecord(sent[i]);
    if (i < 4) {
      clock.Advance(40 + 20 * i);
      EXPECT_EQ(state.AddRecvPingRecord(sent[i]), 1);
      clock.Advance(3000 - 40 - 20 * i);
    } else {
      clock.Advance(3000);
    }
  }
  state.CalcNetworkState();
  EXPECT_TRUE(state.IsHavePingData());
  EXPECT_EQ(state.GetPingTime(), (40 + 60 + 80 + 100) / 4);
  EXPECT_EQ(state.GetPingLostPercent(), 2 * 100 / 6);
  // A second echo of the same time changes nothing.
  clock.Advance(500);
  EXPECT_EQ(state.AddRecvPingRecord(sent[0]), 1);
  state.CalcNetworkState();
  EXPECT_EQ(state.GetPingTime(), 70);
  // After 90 s without requests every record has left the window: the mean and the
  // loss keep their last values, but there are no ping data any more.
  clock.Advance(90000);
  state.CalcNetworkState();
  EXPECT_FALSE(state.IsHavePingData());
  EXPECT_EQ(state.GetPingTime(), 70);
  EXPECT_EQ(state.GetPingLostPercent(), 33);
}

TEST(CPingState, EchoSearchStopsAtEarlierRecord) {
  mediatest::StepClock clock;
  CPingState state;
  const uint32_t t = clock.Tick();
  state.AddSendPingRecord(t);
  clock.Advance(3000);
  state.AddSendPingRecord(t + 3000);
  // t + 2000 was never sent; the newest record is later, the next one earlier.
  EXPECT_EQ(state.AddRecvPingRecord(t + 2000), 0);
  // Older than everything: the search runs out, which answers 1.
  EXPECT_EQ(state.AddRecvPingRecord(t - 500), 1);
  state.CalcNetworkState();
  EXPECT_FALSE(state.IsHavePingData());
}

}  // namespace
