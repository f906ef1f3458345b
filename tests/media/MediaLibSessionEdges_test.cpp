// The media library around its transport: a server that answers the first login at once,
// local ports that are all taken, the application's handle, loss requests by round trip,
// the bandwidth estimate's pace, and the delay of speakers known before the login is
// answered. The library runs on a real transport (with a recorder around it) and a simulated
// engine clock that stands still unless a test moves it: packets that arrive while it stands
// all arrive at the same engine time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "media/CBaseNetWork.h"
#include "media/CChatMediaLib.h"
#include "media/CChatMediaLibV1.h"
#include "media/CMediaSettings.h"
#include "media/CRtpDataFrame.h"
#include "media/RecordingTransport.h"
#include "media/RtpLossRequest.h"
#include "media/STRU_CL_MS_STATE_REPORT.h"
#include "media/ScopedMediaSettings.h"
#include "media/ScriptedMediaServer.h"
#include "media/SimClock.h"
#include "media/SpeakerClip.h"
#include "peers/media/LoopbackMediaServer.h"

namespace {

using namespace std::chrono_literals;
using mediatest::RecordingTransport;
using mediatest::TransportLog;

using mediatest::kEngineSleepers;
using mediatest::ScopedSettings;

CChatMediaLib::TransportMaker Recorded(const std::shared_ptr<TransportLog>& log) {
  return [log]() -> IRtpNetTrans* { return new RecordingTransport(log); };
}

// A created library on a simulated clock whose threads are all asleep.
struct SimLib {
  explicit SimLib(const std::shared_ptr<TransportLog>& log) : lib(Recorded(log)) {
    created = lib.Create(1, 2, "n", "pw", 29) == 1 && clock.WaitForSleepers(kEngineSleepers);
  }
  ~SimLib() {
    clock.RunFree();
    lib.Close();
  }
  ScopedSettings settings;
  mediatest::SimClock clock{1'700'000'000'000};
  mediatest::ScopedEngineClock scoped{&clock};
  CChatMediaLib lib;
  bool created = false;
};

TEST(MediaLibSessionEdges, ServerThatAnswersTheFirstLoginAtOnceLogsInWithoutResend) {
  ScopedSettings settings;
  peers::LoopbackMediaServerConfig config;
  config.controlKey = CMediaSettings::Get().controlKey;
  peers::LoopbackMediaServer server(config);
  ASSERT_NE(server.port(), 0);

  auto log = std::make_shared<TransportLog>();
  log->awaitReplyAfterEchoSend = true;  // the reply is in or dropped before the send returns
  SimLib sim(log);
  ASSERT_TRUE(sim.created);
  ASSERT_TRUE(sim.lib.SetCmsAddr(0, 0, "127.0.0.1", server.port()));
  {
    std::lock_guard lock(log->mutex);
    ASSERT_EQ(log->echoSends.size(), 1u);
    EXPECT_TRUE(log->echoSends[0].allowed) << "login sent before the server was let through";
  }
  // The clock stands still: neither the transport's resend nor the next 800 ms check can
  // come, so only the answer to the first login can log the client in.
  EXPECT_TRUE(server.waitFor([&] { return sim.lib.GetCmsLoginState(0, 0); }, 60s));
  EXPECT_EQ(server.count(30), 1);
  std::lock_guard lock(log->mutex);
  EXPECT_EQ(log->echoSends.size(), 1u);
}

// Two consecutive UDP ports on 127.0.0.1, held bound.
struct TakenPorts {
  TakenPorts() {
    for (int attempt = 0; attempt < 50 && first == 0; ++attempt) {
      const int a = Bind(0);
      if (a < 0) continue;
      const uint16_t port = BoundPort(a);
      const int b = port < 65535 ? Bind(static_cast<uint16_t>(port + 1)) : -1;
      if (b < 0) {
        ::close(a);
        continue;
      }
      fds = {a, b};
      first = port;
    }
  }
  ~TakenPorts() {
    for (int fd : fds) ::close(fd);
  }
  static int Bind(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
  }
  static uint16_t BoundPort(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
  }
  std::vector<int> fds;
  uint16_t first = 0;
};

TEST(MediaLibSessionEdges, FullyTakenPortRangeGivesTenTriesAndNoLibrary) {
  TakenPorts taken;
  ASSERT_NE(taken.first, 0);
  ScopedSettings settings(taken.first, static_cast<uint16_t>(taken.first + 1));
  auto log = std::make_shared<TransportLog>();
  CChatMediaLib lib(Recorded(log));
  EXPECT_EQ(lib.Create(1, 2, "n", "pw", 29), 0);
  EXPECT_FALSE(lib.IsCreated());
  EXPECT_EQ(lib.GetLocalPort(), 0);
  std::lock_guard lock(log->mutex);
  ASSERT_EQ(log->openPorts.size(), 10u);
  for (uint16_t port : log->openPorts) {
    EXPECT_GE(port, taken.first);
    EXPECT_LE(port, taken.first + 1);
  }
}

TEST(MediaLibSessionEdges, ApplicationHandleInitCreateUninit) {
  ScopedSettings settings;
  CChatMediaLibV1 handle;
  // Without Init the handle forwards nothing.
  EXPECT_EQ(handle.Create(1, 2, "n", "pw", 29), 0);
  ASSERT_TRUE(handle.Init());
  EXPECT_FALSE(handle.IsCreated());
  ASSERT_EQ(handle.Create(1, 2, "n", "pw", 29), 1);
  EXPECT_TRUE(handle.IsCreated());
  EXPECT_TRUE(CChatMediaLib::GetMediaLib()->IsCreated());  // the same instance
  // Recording is the stack's, and this client's stack records nothing.
  char path[] = "/tmp/never-written";
  uint8_t kind = 7;
  EXPECT_EQ(handle.BeginRecord(5, path, 0, ""), 0);
  EXPECT_EQ(handle.GetRecordInfo(5, kind), 0);
  EXPECT_EQ(kind, 7);
  handle.Close();
  EXPECT_FALSE(handle.IsCreated());
  EXPECT_EQ(handle.Uninit(false), 1);
  // Forgotten: the handle forwards nothing, and asking whether a library is created makes
  // a fresh one that is not.
  EXPECT_EQ(handle.Create(1, 2, "n", "pw", 29), 0);
  EXPECT_FALSE(handle.IsCreated());
  CChatMediaLib::ReleaseMediaLib(false);
}

std::string RtpPacket(uint8_t payloadType, uint32_t ssrc, uint16_t seq, uint32_t stamp, size_t payload) {
  CRtpDataFrame frame(static_cast<int>(CRtpDataFrame::kFixedHeader + payload));
  frame.SetPayloadType(static_cast<EnumPayloadTypes>(payloadType));
  frame.SetSSRC(ssrc);
  frame.SetSequenceNumber(seq);
  frame.SetTimeStamp(stamp);
  std::memset(frame.GetBuffer() + CRtpDataFrame::kFixedHeader, 0x5A, payload);
  frame.SetPayloadLength(static_cast<uint16_t>(payload));
  return std::string(frame.GetBuffer(), static_cast<size_t>(frame.GetFrameDataLen()));
}

void DeliverRtp(CChatMediaLib& lib, const std::string& bytes, const sockaddr_in& from) {
  std::vector<char> buffer(bytes.begin(), bytes.end());
  buffer.resize(bytes.size() + 32);
  CRtpDataFrame frame(buffer.data(), static_cast<int>(buffer.size()), static_cast<int>(bytes.size()));
  sockaddr_in sender = from;
  lib.OnRecvRtpData(&frame, &sender);
}

// A state-report reply from the room server that makes the round trip `ms`.
void SetRoundTrip(CChatMediaLib& lib, uint16_t ms, const sockaddr_in& from) {
  STRU_CL_MS_STATE_REPORT_RS reply;
  reply.micType = 0;
  reply.sendTime = CBaseNetWork::GetTickCount() - ms;
  char b[128];
  const int n = reply.Pack(b, sizeof(b));
  sockaddr_in sender = from;
  lib.OnRecvUdpData(b, n, &sender);
}

TEST(MediaLibSessionEdges, LossRequestsAreAnsweredOnlyBelowThreeHundredMsRoundTrip) {
  auto log = std::make_shared<TransportLog>();
  SimLib sim(log);
  ASSERT_TRUE(sim.created);
  mediatest::ScriptedMediaServer requester;
  constexpr uint32_t kSsrc = 0x4455;
  sim.lib.SetMicCount(0, 3);
  STRU_AUDIO_CONFIG_INFO audio{7, 48000, 2, 16, 32, 40};
  sim.lib.SetAudioConfig(0, 0, audio);
  ASSERT_EQ(sim.lib.SetSpeakerInfo(0, 0, 1001, static_cast<int>(kSsrc), 0), 1);
  std::vector<std::string> kept;
  for (uint16_t seq = 100; seq < 104; ++seq) {
    kept.push_back(RtpPacket(97, kSsrc, seq, 1000u + seq, 40));
    DeliverRtp(sim.lib, kept.back(), requester.Address());
  }
  struct Case {
    uint16_t roundTrip;
    uint16_t seq;
    bool answered;
  };
  // Requests are answered in order through one send thread, so a wrongly answered request
  // arrives before the next answered one.
  const std::vector<Case> cases = {{300, 100, false}, {299, 101, true}, {1000, 102, false}, {0, 103, true}};
  for (const Case& c : cases) {
    SetRoundTrip(sim.lib, c.roundTrip, requester.Address());
    ASSERT_EQ(sim.lib.GetRoundTripTime(), c.roundTrip);
    RtpLossRequest request;
    request.userId = 77;
    request.ssrc = kSsrc;
    request.sequence = c.seq;
    char datagram[RtpLossRequest::kDatagramLength];
    ASSERT_GT(request.Build(datagram, sizeof datagram), 0);
    DeliverRtp(sim.lib, std::string(datagram, sizeof datagram), requester.Address());
  }
  ASSERT_TRUE(requester.WaitForCount(2));
  const auto got = requester.Received();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].bytes, kept[1]);
  EXPECT_EQ(got[1].bytes, kept[3]);
}

TEST(MediaLibSessionEdges, BandwidthIsRecalculatedOnTheEighthStepThenEveryTwelveSeconds) {
  auto log = std::make_shared<TransportLog>();
  log->sendRate = 400.0f;
  SimLib sim(log);
  ASSERT_TRUE(sim.created);
  sockaddr_in server = mediatest::LoopbackAddress(9);
  SetRoundTrip(sim.lib, 20, server);  // one sample: 400 kbit/s at an even 20 ms
  ASSERT_EQ(sim.lib.GetBandWidth(), 150);
  // Steps of 1.5 s run on the first pass past each step (passes every 25 ms): the 8th,
  // at 9025 ms, moves a fifth of the way to 400; the next one 12 s later.
  struct Point {
    int64_t at;
    uint16_t bandwidth;
  };
  int64_t now = 0;
  for (Point p : {Point{9000, 150}, Point{9025, 200}, Point{21000, 200}, Point{21025, 240}}) {
    ASSERT_TRUE(sim.clock.Advance(p.at - now));
    now = p.at;
    EXPECT_EQ(sim.lib.GetBandWidth(), p.bandwidth) << "at " << p.at << " ms";
  }
}

// The speakers are often known before the media server has answered the login (the room's
// server names them): their channels are made with the engine's default delay (2200 ms) and
// must play at the delay the server's answer names once it comes.
TEST(MediaLibSessionEdges, ChannelsMadeBeforeTheLoginAnswerPlayAtTheServersDelay) {
  ScopedSettings settings;
  peers::LoopbackMediaServerConfig config;
  config.controlKey = CMediaSettings::Get().controlKey;
  config.jitterDelay = 1200;
  // The first key frame and what follows it for 300 ms, video alone: the buffer never holds a
  // whole delay, so the first picture comes by the delay alone.
  peers::MediaSpeaker speaker = mediatest::MakeClipSpeaker(0);
  speaker.audio.clear();
  std::erase_if(speaker.video, [](const peers::ClipPacket& p) { return p.sendAtMs >= 300; });
  const auto packets = static_cast<int>(speaker.video.size());
  config.speakers.push_back(speaker);
  peers::LoopbackMediaServer server(config);
  ASSERT_NE(server.port(), 0);

  auto log = std::make_shared<TransportLog>();
  SimLib sim(log);
  ASSERT_TRUE(sim.created);
  mediatest::FrameSink sink;
  sim.lib.SetMicCount(0, 3);
  STRU_AUDIO_CONFIG_INFO audio{7, 48000, 2, 16, 32, 40};
  STRU_VIDEO_CONFIG_INFO video{26, 320, 240, 24, 25, 0};
  sim.lib.SetAudioConfig(0, 0, audio);
  sim.lib.SetVideoConfig(0, 0, video);
  sim.lib.SetMadiaFilterPtr(0, 0, &sink);
  sim.lib.SetDevPlayState(0, 0, 1, true);
  sim.lib.SetSpeakerInfo(0, 0, speaker.userId, static_cast<int>(speaker.audioSsrc),
                         static_cast<int>(speaker.videoSsrc));
  sim.lib.SetRadioMicListenState(true);
  ASSERT_TRUE(sim.lib.SetCmsAddr(0, 0, "127.0.0.1", server.port()));  // logs in at once
  {
    std::unique_lock lock(log->mutex);
    ASSERT_TRUE(log->changed.wait_for(lock, 60s, [&] { return log->mediaHandled >= packets; }))
        << log->mediaHandled << " of " << packets << " packets";
  }
  EXPECT_EQ(sim.lib.GetJitterDelay(), 1200);
  for (int ms = 0; ms < 1150; ms += 50) ASSERT_TRUE(sim.clock.Advance(50));
  EXPECT_TRUE(sink.Video(speaker.userId).empty()) << "a picture before the delay";
  ASSERT_TRUE(sim.clock.Advance(100));  // 1250 ms after the first packet
  EXPECT_TRUE(sink.WaitFor(speaker.userId, 1, 0, 60s)) << "no picture at the server's delay";
}

}  // namespace
