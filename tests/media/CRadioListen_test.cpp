#include "media/CRadioListen.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/CRtpDataFrame.h"
#include "media/FakeRtpStack.h"
#include "media/RecordingLink.h"
#include "media/RtpLossRequest.h"
#include "media/STRU_CL_MS_RADIO_RES.h"
#include "media/StepClock.h"

namespace {

using mediatest::FakeRtpStack;

using mediatest::RecordingLink;

STRU_CL_MS_LOGIN_RS LoginReply(int32_t delay) {
  STRU_CL_MS_LOGIN_RS rs;
  rs.result = 1;
  rs.jitterDelay = delay;
  return rs;
}

class CRadioListenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    radio.Create(&stack);
    radio.SetMicCount(0, 3);
  }
  void LogIn(int32_t delay = 2200) {
    ASSERT_TRUE(radio.SetMcsAddr(0, 0, "127.0.0.1", 4000));
    radio.DealLoginMsRs(LoginReply(delay), nullptr);
  }
  // Sequence numbers of the loss requests sent so far.
  std::vector<uint16_t> Requested() {
    std::vector<uint16_t> out;
    for (const auto& d : link.raw) {
      CRtpDataFrame frame(d.data(), static_cast<int>(d.size()), static_cast<int>(d.size()));
      RtpLossRequest r;
      EXPECT_TRUE(r.Read(frame));
      EXPECT_EQ(r.userId, 99);
      out.push_back(r.sequence);
    }
    return out;
  }

  mediatest::StepClock clock;
  RecordingLink link;
  FakeRtpStack stack;
  CRadioListen radio{&link};
};

TEST_F(CRadioListenTest, LoginReplyJitterDelays) {
  struct Case {
    int32_t delay;
    int32_t expected;
    int lossAge;
  };
  for (Case c : {Case{1000, 2200, 1650}, Case{1001, 1001, 451}, Case{1200, 1200, 650}, Case{2200, 2200, 1650},
                 Case{3000, 3000, 1650}, Case{-5, 2200, 1650}}) {
    CRadioListen radio(&link);
    radio.Create(&stack);
    radio.DealLoginMsRs(LoginReply(c.delay), nullptr);
    EXPECT_EQ(radio.GetJitterDelay(), c.expected) << c.delay;
    EXPECT_EQ(radio.LossRequestAge(), c.lossAge) << c.delay;
  }
  // A reply with result 0 is ignored.
  CRadioListen other(&link);
  STRU_CL_MS_LOGIN_RS refused = LoginReply(1500);
  refused.result = 0;
  other.DealLoginMsRs(refused, nullptr);
  EXPECT_FALSE(other.GetCmsLoginState(0, 0));
  EXPECT_EQ(other.GetJitterDelay(), 2200);
}

TEST_F(CRadioListenTest, NothingIsSentWithoutServerPort) {
  radio.SetRadioMicListenState(true);
  radio.CheckMcsState();
  radio.DealLoginMsRs(LoginReply(1500), nullptr);
  radio.CheckMcsState();
  EXPECT_TRUE(link.requests.empty());
}

TEST_F(CRadioListenTest, LoginsRepeatUntilAnsweredThenListenAndStop) {
  radio.SetRadioMicListenState(true);
  ASSERT_TRUE(radio.SetMcsAddr(0, 0, "127.0.0.1", 4000));  // checks at once
  radio.CheckMcsState();                                   // too soon for another login
  clock.Advance(700);
  radio.CheckMcsState();
  ASSERT_EQ(link.requests.size(), 2u);
  EXPECT_EQ(link.requests[1].operation, -1);
  radio.DealLoginMsRs(LoginReply(1500), nullptr);  // the listen request follows at once
  ASSERT_EQ(link.requests.size(), 3u);
  EXPECT_EQ(link.requests[2].operation, 0);
  STRU_CL_MS_RADIO_RES_RS reply;
  reply.operation = 0;
  reply.result = 1;
  char b[64];
  int n = reply.Pack(b, sizeof(b));
  EXPECT_TRUE(radio.DealUdpData(33, b, 20, nullptr));  // no tail: room microphone
  radio.CheckMcsState();
  EXPECT_EQ(link.requests.size(), 3u);
  radio.SetRadioMicListenState(false);
  radio.CheckMcsState();
  ASSERT_EQ(link.requests.size(), 4u);
  EXPECT_EQ(link.requests[3].operation, 1);
  // A stop reply for microphone type 1 is taken but changes nothing; a 19-byte one is
  // not taken.
  reply.operation = 1;
  reply.micType = 1;
  n = reply.Pack(b, sizeof(b));
  EXPECT_TRUE(radio.DealUdpData(33, b, n, nullptr));
  EXPECT_FALSE(radio.DealUdpData(33, b, 19, nullptr));
  EXPECT_FALSE(radio.DealUdpData(31, b, n, nullptr));
  radio.CheckMcsState();
  EXPECT_EQ(link.requests.size(), 5u);  // still listening: stop asked again
}

// The bridge plays the slots one after the other: each play sets the room's server again and
// the first one wants listening after the address. Nothing waits for the next 800 ms check.
TEST_F(CRadioListenTest, SlotsPlayedInARowLogInAndListenWithoutWaitingForTheNextCheck) {
  ASSERT_TRUE(radio.SetMcsAddr(0, 0, "127.0.0.1", 4000));  // slot 0: login
  radio.DealLoginMsRs(LoginReply(1200), nullptr);          // answered before listening is wanted
  radio.SetRadioMicListenState(true);                      // listen at once
  ASSERT_TRUE(radio.SetMcsAddr(0, 0, "127.0.0.1", 4000));  // slot 1: logged out, login at once
  radio.DealLoginMsRs(LoginReply(1200), nullptr);          // listen at once
  radio.SetRadioMicListenState(true);                      // no change: nothing sent
  ASSERT_TRUE(radio.SetMcsAddr(0, 0, "127.0.0.1", 4000));  // slot 2
  radio.CheckMcsState();                                   // the login just sent stands
  std::vector<int> operations;
  for (const auto& r : link.requests) operations.push_back(r.operation);
  EXPECT_EQ(operations, (std::vector<int>{-1, 0, -1, 0, -1}));
}

TEST_F(CRadioListenTest, LossRequestsGoOutAtTheAgeThatBeatsPlayout) {
  struct Case {
    int32_t jitter;
    unsigned short age;
    bool sent;
  };
  for (Case c : {Case{2200, 1649, false}, Case{2200, 1650, true}, Case{1200, 649, false}, Case{1200, 650, true}}) {
    RecordingLink link;
    FakeRtpStack stack;
    CRadioListen radio(&link);
    radio.Create(&stack);
    radio.SetMicCount(0, 3);
    radio.SetDevPlayState(0, 1, 1, true);
    ASSERT_TRUE(radio.SetMcsAddr(0, 0, "127.0.0.1", 4000));
    radio.DealLoginMsRs(LoginReply(c.jitter), nullptr);
    radio.SetSpeakerInfo(0, 1, 500, 0x11, 0x22);
    stack.lost = {{0x22, {7, c.age}}, {0x22, {9, 3000}}};
    radio.CheckPackLost();
    std::vector<uint16_t> expected{9};  // last to first
    if (c.sent) expected.push_back(7);
    std::vector<uint16_t> got;
    for (const auto& d : link.raw) {
      ASSERT_EQ(d.size(), 28u);
      CRtpDataFrame frame(d.data(), 28, 28);
      RtpLossRequest r;
      ASSERT_TRUE(r.Read(frame));
      EXPECT_EQ(r.ssrc, 0x22u);
      EXPECT_EQ(r.media, 1);
      got.push_back(r.sequence);
    }
    EXPECT_EQ(got, expected) << "jitter " << c.jitter << " age " << c.age;
    EXPECT_EQ(link.rawPorts.front(), 4000);
  }
}

TEST_F(CRadioListenTest, SpeakerChangesAndHistory) {
  radio.SetSpeakerInfo(0, 0, 500, 0x11, 0x22);
  EXPECT_EQ(stack.calls,
            (std::vector<std::string>{"add 500", "drop 500 0", "channel 500 0 17", "drop 500 1", "channel 500 1 34"}));
  // Same speaker, new video channel: only the video channel is made again.
  stack.calls.clear();
  radio.SetSpeakerInfo(0, 0, 500, 0x11, 0x33);
  EXPECT_EQ(stack.calls, (std::vector<std::string>{"drop 500 1", "channel 500 1 51"}));
  // Replaced and back within 2 s: the old endpoint goes before the new one comes.
  stack.calls.clear();
  radio.SetSpeakerInfo(0, 0, 600, 0x44, 0);
  clock.Advance(1000);
  radio.SetSpeakerInfo(0, 0, 500, 0x11, 0x22);
  ASSERT_GE(stack.calls.size(), 5u);
  EXPECT_EQ(stack.calls[2], "channel 600 0 68");  // no video id: no video channel
  EXPECT_EQ(stack.calls[3], "remove 500");
  EXPECT_EQ(stack.calls[4], "add 500");
  // Speaker 600 left the microphone; its endpoint stays 2 s, then goes (one per check).
  stack.calls.clear();
  clock.Advance(1500);
  radio.CheckState();
  EXPECT_TRUE(stack.calls.empty());
  clock.Advance(600);
  radio.CheckState();
  EXPECT_EQ(stack.calls, (std::vector<std::string>{"remove 600"}));
  // Channels carry the delay of their time: 2200 before a login reply, the reply's after.
  EXPECT_EQ(stack.configs.front().jitterDelay, 2200);
  EXPECT_EQ(stack.configs.front().maxJitterDelay, 3500);
  LogIn(1400);
  radio.SetSpeakerInfo(0, 1, 700, 0x55, 0);
  EXPECT_EQ(stack.configs.back().jitterDelay, 1400);
  EXPECT_EQ(stack.configs.back().mediaHook != nullptr, true);
}

TEST_F(CRadioListenTest, StateReportCarriesChannelStatesAndPingStatistics) {
  LogIn();
  radio.SetRadioMicListenState(true);
  for (int16_t mic = 0; mic < 3; ++mic) {
    radio.SetDevPlayState(0, mic, 1, true);
    radio.SetSpeakerInfo(0, mic, 500 + mic, 0x10 + mic, 0x20 + mic);
  }
  // Three room microphones give at most six states (the cut at six is the record's).
  for (unsigned id : {0x10u, 0x11u, 0x12u, 0x20u, 0x21u, 0x22u}) stack.stats.push_back({id, {100, 1, 2, 3}});
  clock.Advance(5000);
  radio.CheckPackLost();  // the statistics pass
  link.ctrl.clear();
  radio.SendClMsStateReportRQ();
  ASSERT_EQ(link.ctrl.size(), 1u);
  EXPECT_FALSE(link.ctrl[0].needEcho);
  EXPECT_EQ(link.ctrl[0].flag, 0);
  STRU_CL_MS_STATE_REPORT_V3 report;
  ASSERT_TRUE(report.UnPack(link.ctrl[0].payload.data(), static_cast<int>(link.ctrl[0].payload.size())));
  EXPECT_EQ(report.count, 6);
  EXPECT_EQ(report.channels[0].ssrc, 0x10);  // audio first, then video
  EXPECT_EQ(report.channels[3].ssrc, 0x20);
  EXPECT_EQ(report.delay, 20);
  EXPECT_EQ(report.listenFlag, 1);
  EXPECT_EQ(report.bandwidth, 150);
  uint16_t delay = 0, pingLoss = 0, recvLoss = 0;
  EXPECT_EQ(radio.GetRadioCmsState(delay, pingLoss, recvLoss), 0);  // no echo yet
  EXPECT_EQ(delay, 1000);
  STRU_CL_MS_STATE_REPORT_RS rs;
  rs.sendTime = report.sendTime;
  clock.Advance(60);
  radio.DealClMsStateReportRs(rs, nullptr);
  clock.Advance(3000);
  radio.SendClMsStateReportRQ();  // computes the statistics first
  ASSERT_EQ(radio.GetRadioCmsState(delay, pingLoss, recvLoss), 1);
  EXPECT_EQ(delay, 30);
  EXPECT_EQ(recvLoss, 3 * 6 * 100 / (3 * 6 + 100 * 6 - 1 * 6));
}

}  // namespace
