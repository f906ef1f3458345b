// Microphone listening beyond the room microphones: private microphones (type 2) with a
// media server each, the local user as speaker (loss requests and their answers), and
// closing, which moves every speaker to the history.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "media/CRadioListen.h"
#include "media/CRtpDataFrame.h"
#include "media/FakeRtpStack.h"
#include "media/RecordingLink.h"
#include "media/RtpLossRequest.h"
#include "media/STRU_CL_MS_RADIO_RES.h"
#include "media/STRU_CL_MS_STATE_REPORT.h"
#include "media/StepClock.h"

namespace {

using mediatest::FakeRtpStack;
using mediatest::RecordingLink;

constexpr uint16_t kRoomPort = 4000;
constexpr uint16_t kPrivatePort = 4100;  // private mic m is served on kPrivatePort + m

// A stack that can make send channels, so the local user can speak.
class SpeakingStack : public FakeRtpStack {
 public:
  int CreateSendChannel(unsigned char, unsigned, CChannelConfig*) override { return 1; }
};

STRU_CL_MS_LOGIN_RS LoginReply(uint8_t micType, int16_t mic) {
  STRU_CL_MS_LOGIN_RS rs;
  rs.result = 1;
  rs.micType = micType;
  rs.mic = mic;
  return rs;
}

std::string ListenReply(uint8_t micType, int16_t mic, uint8_t operation, uint8_t result = 1) {
  STRU_CL_MS_RADIO_RES_RS rs;
  rs.micType = micType;
  rs.mic = mic;
  rs.operation = operation;
  rs.result = result;
  char b[64];
  const int n = rs.Pack(b, sizeof(b));
  return std::string(b, static_cast<size_t>(n));
}

class PrivateMics : public ::testing::Test {
 protected:
  void SetUp() override {
    radio.Create(&stack);
    radio.SetMicCount(0, 3);
    radio.SetMicCount(2, 2);
  }
  void SetServers() {
    ASSERT_TRUE(radio.SetMcsAddr(0, 0, "127.0.0.1", kRoomPort));
    for (int16_t mic = 0; mic < 2; ++mic) {
      ASSERT_TRUE(radio.SetMcsAddr(2, mic, "127.0.0.1", static_cast<uint16_t>(kPrivatePort + mic)));
    }
  }
  bool Deal(const std::string& reply) {
    return radio.DealUdpData(33, reply.data(), static_cast<int>(reply.size()), nullptr);
  }
  // Requests to private servers since the last call, as (mic, operation; -1 login).
  std::vector<std::pair<int16_t, int>> PrivateRequests() {
    std::vector<std::pair<int16_t, int>> out;
    for (const auto& r : link.requests) {
      if (r.micType == 2) out.emplace_back(r.mic, r.operation);
    }
    link.requests.clear();
    return out;
  }
  using Requests = std::vector<std::pair<int16_t, int>>;

  mediatest::StepClock clock;
  RecordingLink link;
  FakeRtpStack stack;
  CRadioListen radio{&link};
};

TEST_F(PrivateMics, ListeningOnAndOffWithAndWithoutSpeaker) {
  // No speaker: turning listening on touches no endpoint; off sends a stop at once.
  EXPECT_TRUE(radio.SetPrivateMicListenState(1, true));
  EXPECT_TRUE(radio.GetPrivateMicListenState(1));
  EXPECT_TRUE(radio.SetPrivateMicListenState(1, false));
  EXPECT_FALSE(radio.GetPrivateMicListenState(1));
  EXPECT_EQ(PrivateRequests(), (Requests{{1, STRU_CL_MS_RADIO_RES_RQ::kStop}}));
  EXPECT_TRUE(stack.calls.empty());

  // A speaker on a private mic nobody listens to gets no endpoint...
  ASSERT_EQ(radio.SetSpeakerInfo(2, 0, 500, 0x11, 0x22), 1);
  EXPECT_TRUE(stack.calls.empty());
  // ...until listening is turned on; turning it on again changes nothing.
  EXPECT_TRUE(radio.SetPrivateMicListenState(0, true));
  EXPECT_EQ(stack.calls,
            (std::vector<std::string>{"add 500", "drop 500 0", "channel 500 0 17", "drop 500 1", "channel 500 1 34"}));
  stack.calls.clear();
  EXPECT_TRUE(radio.SetPrivateMicListenState(0, true));
  EXPECT_TRUE(stack.calls.empty());
  EXPECT_TRUE(PrivateRequests().empty());
  // Off: the endpoint goes and a stop request follows at once.
  EXPECT_TRUE(radio.SetPrivateMicListenState(0, false));
  EXPECT_EQ(stack.calls, (std::vector<std::string>{"remove 500"}));
  EXPECT_EQ(PrivateRequests(), (Requests{{0, STRU_CL_MS_RADIO_RES_RQ::kStop}}));

  // The speaker leaving a listened private mic clears its listen wish.
  EXPECT_TRUE(radio.SetPrivateMicListenState(0, true));
  ASSERT_EQ(radio.SetSpeakerInfo(2, 0, 0, 0, 0), 1);
  EXPECT_FALSE(radio.GetPrivateMicListenState(0));

  // Mics at or above the private count are refused.
  EXPECT_FALSE(radio.SetPrivateMicListenState(2, true));
  EXPECT_FALSE(radio.SetPrivateMicListenState(-1, true));
  EXPECT_FALSE(radio.GetPrivateMicListenState(2));
  EXPECT_FALSE(radio.SetMcsAddr(2, 2, "127.0.0.1", 4200));
  EXPECT_EQ(radio.SetSpeakerInfo(2, 2, 500, 1, 2), 0);
}

TEST_F(PrivateMics, LoginAndListenRepliesMoveOnlyTheirServer) {
  SetServers();
  link.requests.clear();
  ASSERT_TRUE(radio.SetPrivateMicListenState(1, true));
  PrivateRequests();

  radio.CheckMcsState();
  EXPECT_EQ(PrivateRequests(), (Requests{{1, -1}}));  // not logged in: login, every check
  radio.CheckMcsState();
  EXPECT_EQ(PrivateRequests(), (Requests{{1, -1}}));

  // A login reply for mic type 1 counts for the private server of that mic; the room server
  // and the other private server stay logged out.
  radio.DealLoginMsRs(LoginReply(1, 1), nullptr);
  EXPECT_TRUE(radio.GetCmsLoginState(2, 1));
  EXPECT_FALSE(radio.GetCmsLoginState(2, 0));
  EXPECT_FALSE(radio.GetCmsLoginState(0, 0));
  EXPECT_EQ(radio.GetJitterDelay(), CRadioListen::kDefaultJitterDelay);  // only the room's reply sets it
  radio.DealLoginMsRs(LoginReply(2, 5), nullptr);                        // out of range: nothing
  EXPECT_FALSE(radio.GetCmsLoginState(2, 0));

  radio.CheckMcsState();
  EXPECT_EQ(PrivateRequests(), (Requests{{1, STRU_CL_MS_RADIO_RES_RQ::kListen}}));
  // A refused reply and one for the other mic change nothing: asked again.
  EXPECT_TRUE(Deal(ListenReply(2, 1, 0, 0)));
  EXPECT_TRUE(Deal(ListenReply(2, 0, 0)));
  radio.CheckMcsState();
  EXPECT_EQ(PrivateRequests(), (Requests{{1, STRU_CL_MS_RADIO_RES_RQ::kListen}}));
  EXPECT_TRUE(Deal(ListenReply(2, 1, 0)));
  radio.CheckMcsState();
  EXPECT_TRUE(PrivateRequests().empty());

  // A new address starts that server over at logged out.
  ASSERT_TRUE(radio.SetMcsAddr(2, 1, "127.0.0.1", 4300));
  EXPECT_FALSE(radio.GetCmsLoginState(2, 1));
  radio.CheckMcsState();
  EXPECT_EQ(PrivateRequests(), (Requests{{1, -1}}));
}

TEST_F(PrivateMics, StateReportsGoToEachLoggedInServerWithItsChannelsAndPings) {
  SetServers();
  for (int16_t mic = 0; mic < 2; ++mic) {
    ASSERT_TRUE(radio.SetPrivateMicListenState(mic, true));
    radio.SetDevPlayState(2, mic, 1, true);
    radio.SetSpeakerInfo(2, mic, 600 + mic, 0x30 + mic, 0x40 + mic);
    stack.stats.push_back({0x30u + static_cast<unsigned>(mic), {50, 0, 1, 2}});
    stack.stats.push_back({0x40u + static_cast<unsigned>(mic), {80, 1, 0, 3}});
  }
  clock.Advance(5000);
  radio.CheckPackLost();  // gathers the statistics
  link.ctrl.clear();
  EXPECT_EQ(radio.SendStateReportToPrivateMcs(), 0);  // nobody logged in yet
  radio.DealLoginMsRs(LoginReply(2, 1), nullptr);
  ASSERT_TRUE(Deal(ListenReply(2, 1, 0)));
  EXPECT_EQ(radio.SendStateReportToPrivateMcs(), 1);
  ASSERT_EQ(link.ctrl.size(), 1u);
  const auto& sent = link.ctrl[0];
  EXPECT_EQ(sent.port, kPrivatePort + 1);
  EXPECT_FALSE(sent.needEcho);
  STRU_CL_MS_STATE_REPORT_V3 report;
  ASSERT_TRUE(report.UnPack(sent.payload.data(), static_cast<int>(sent.payload.size())));
  EXPECT_EQ(report.micType, 2);
  EXPECT_EQ(report.mic, 1);
  EXPECT_EQ(report.bandwidth, 200);
  EXPECT_EQ(report.reportKind, 0);
  EXPECT_EQ(report.listenFlag, 1);
  ASSERT_EQ(report.count, 2);
  EXPECT_EQ(report.channels[0].ssrc, 0x31);
  EXPECT_EQ(report.channels[0].lost, 2);
  EXPECT_EQ(report.channels[1].ssrc, 0x41);
  EXPECT_EQ(report.channels[1].received, 80);

  // The reply feeds that server's ping statistics, never the room server's.
  STRU_CL_MS_STATE_REPORT_RS rs;
  rs.sendTime = report.sendTime;
  rs.micType = 2;
  rs.mic = 1;
  clock.Advance(80);
  radio.DealClMsStateReportRs(rs, nullptr);
  uint16_t delay = 0, pingLoss = 0, recvLoss = 0;
  EXPECT_EQ(radio.GetRadioCmsState(delay, pingLoss, recvLoss), 0);
  // The statistics are computed as the next report goes out, so the one after carries
  // half of the 80 ms round trip.
  clock.Advance(3000);
  ASSERT_EQ(radio.SendStateReportToPrivateMcs(), 1);
  clock.Advance(3000);
  link.ctrl.clear();
  ASSERT_EQ(radio.SendStateReportToPrivateMcs(), 1);
  ASSERT_TRUE(report.UnPack(link.ctrl[0].payload.data(), static_cast<int>(link.ctrl[0].payload.size())));
  EXPECT_EQ(report.delay, 40);
}

// Sequence numbers of the loss requests sent so far, and the ports they went to.
std::vector<std::pair<uint16_t, uint16_t>> LossRequests(const RecordingLink& link) {
  std::vector<std::pair<uint16_t, uint16_t>> out;
  for (size_t i = 0; i < link.raw.size(); ++i) {
    const auto& d = link.raw[i];
    CRtpDataFrame frame(d.data(), static_cast<int>(d.size()), static_cast<int>(d.size()));
    RtpLossRequest r;
    EXPECT_TRUE(r.Read(frame));
    out.emplace_back(r.sequence, link.rawPorts[i]);
  }
  return out;
}

TEST(LocalSpeaker, LossRequestsAndAnswersDependOnSpeaking) {
  struct Case {
    int speakType;  // -1: the local user does not speak
    int roundTrip;
    bool answers;  // a peer's loss request is answered
    std::vector<std::pair<uint16_t, uint16_t>> requested;
  };
  // Room mic 1 misses packet 7 (100 ms behind) and 9 (1700 ms behind). A private mic's
  // missing packets are never asked for: the loss check covers the room microphones.
  const std::vector<Case> cases = {
      {-1, 299, true, {{9, kRoomPort}}},
      {-1, 300, false, {{9, kRoomPort}}},
      {0, 299, true, {{9, kRoomPort}, {7, kRoomPort}}},
      {0, 300, true, {{9, kRoomPort}, {7, kRoomPort}}},
      {1, 300, true, {}},
      {2, 300, true, {{9, kRoomPort}, {7, kRoomPort}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("speaking on type " + std::to_string(c.speakType) + ", round trip " + std::to_string(c.roundTrip));
    mediatest::StepClock clock;
    RecordingLink link;
    SpeakingStack stack;
    CRadioListen radio(&link);
    radio.Create(&stack);
    radio.SetMicCount(0, 3);
    radio.SetMicCount(2, 1);
    ASSERT_TRUE(radio.SetMcsAddr(0, 0, "127.0.0.1", kRoomPort));
    ASSERT_TRUE(radio.SetMcsAddr(2, 0, "127.0.0.1", kPrivatePort));
    radio.DealLoginMsRs(LoginReply(0, 0), nullptr);
    radio.DealLoginMsRs(LoginReply(2, 0), nullptr);
    radio.SetSpeakerInfo(0, 1, 500, 0x11, 0);
    ASSERT_TRUE(radio.SetPrivateMicListenState(0, true));
    radio.SetSpeakerInfo(2, 0, 600, 0x33, 0);
    if (c.speakType >= 0) {
      const int16_t mic = c.speakType == 0 ? 2 : 0;
      ASSERT_EQ(radio.BeginSpeak(static_cast<uint8_t>(c.speakType), mic), 1);
      EXPECT_TRUE(radio.IsSpeaking());
    }
    EXPECT_EQ(radio.CanSendLostFrame(77, c.roundTrip), c.answers);
    stack.lost = {{0x11, {7, 100}}, {0x11, {9, 1700}}, {0x33, {3, 1700}}};
    radio.CheckPackLost();
    EXPECT_EQ(LossRequests(link), c.requested);
  }
}

TEST(RadioClose, SpeakersGoToTheHistoryAndTheirEndpointsLater) {
  mediatest::StepClock clock;
  RecordingLink link;
  FakeRtpStack stack;
  CRadioListen radio(&link);
  radio.Create(&stack);
  radio.SetMicCount(0, 3);
  radio.SetSpeakerInfo(0, 0, 500, 0x11, 0);
  radio.SetSpeakerInfo(0, 1, 600, 0x12, 0);
  stack.calls.clear();
  radio.Close();
  // Nobody speaks any more; the endpoints are not removed at once.
  EXPECT_EQ(radio.GetCurrSpeaker(0, 0), 0);
  EXPECT_EQ(radio.GetCurrSpeaker(0, 1), 0);
  EXPECT_TRUE(std::none_of(stack.calls.begin(), stack.calls.end(),
                           [](const std::string& c) { return c.rfind("remove", 0) == 0; }));
  // Opened again: a former speaker coming back loses its old endpoint first, and the other
  // one's endpoint goes once it has been in the history for 2 s.
  radio.Create(&stack);
  stack.calls.clear();
  radio.SetSpeakerInfo(0, 0, 500, 0x11, 0);
  ASSERT_GE(stack.calls.size(), 2u);
  EXPECT_EQ(stack.calls[0], "remove 500");
  EXPECT_EQ(stack.calls[1], "add 500");
  stack.calls.clear();
  clock.Advance(2001);
  radio.CheckState();
  EXPECT_EQ(stack.calls, (std::vector<std::string>{"remove 600"}));
}

}  // namespace
