// The media library end to end against the loopback media server on 127.0.0.1: login,
// listening, decoding of one to three speakers, loss recovery, state reports, repeated
// logins to a silent server, and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "media/CChatMediaLib.h"
#include "media/CMediaSettings.h"
#include "media/STRU_CL_CL_PACKETS.h"
#include "media/STRU_CL_MS_STATE_REPORT.h"
#include "media/SpeakerClip.h"
#include "peers/media/LoopbackMediaServer.h"

namespace {

using namespace std::chrono_literals;

// How long a real-time loopback step may take before the test gives up: an upper bound only,
// generous for three decoders under the thread sanitizer on a loaded 2-core machine.
constexpr auto kUpperBound = std::chrono::seconds(120);

constexpr int32_t kRoom = 8800;
constexpr int64_t kLocalUser = 123456789;
constexpr int kSession = 4242;

using mediatest::FrameSink;
int64_t Speaker(int i) { return mediatest::SpeakerId(i); }
uint32_t AudioSsrc(int i) { return mediatest::AudioSsrcOf(i); }
uint32_t VideoSsrc(int i) { return mediatest::VideoSsrcOf(i); }

class MediaLibLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = CMediaSettings::Get();
    CMediaSettings settings = saved_;
    settings.localPortFirst = 0;  // the system picks, so parallel runs never collide
    // These tests want every picture decoded; on a machine slowed by sanitizers and other work
    // the video can fall seconds behind real time, which would make it catch up (drop frames).
    // Catching up has tests of its own on the simulated clock.
    settings.videoLagLimitMs = 600'000;
    CMediaSettings::Set(settings);
  }
  void TearDown() override { CMediaSettings::Set(saved_); }

  static peers::LoopbackMediaServerConfig Config(int speakers) {
    peers::LoopbackMediaServerConfig config;
    config.controlKey = CMediaSettings::Get().controlKey;
    for (int i = 0; i < speakers; ++i) config.speakers.push_back(mediatest::MakeClipSpeaker(i));
    config.lifetime = 60s;
    return config;
  }

  // Creates the library and gives it the room microphones as the engine bridge does.
  void Start(CChatMediaLib& lib, peers::LoopbackMediaServer& server, int speakers, FrameSink& sink,
             bool speakersAfterLogin = false) {
    ASSERT_NE(server.port(), 0);
    ASSERT_EQ(lib.Create(kRoom, kLocalUser, "nick", "0123456789abcdef0123456789abcdef", 29), 1);
    lib.SetUserSessionKey(kSession);
    lib.SetMicCount(0, 3);
    for (int16_t mic = 0; mic < 3; ++mic) {
      STRU_AUDIO_CONFIG_INFO audio{7, 48000, 2, 16, 32, 40};
      STRU_VIDEO_CONFIG_INFO video{26, 320, 240, 24, 25, 0};
      lib.SetAudioConfig(0, mic, audio);
      lib.SetVideoConfig(0, mic, video);
      lib.SetMadiaFilterPtr(0, mic, &sink);
      lib.SetDevPlayState(0, mic, 1, true);
    }
    ASSERT_TRUE(lib.SetCmsAddr(0, 0, "127.0.0.1", server.port()));
    if (speakersAfterLogin) {
      ASSERT_TRUE(server.waitFor([&] { return lib.GetCmsLoginState(0, 0); }, kUpperBound));
    }
    for (int i = 0; i < speakers; ++i) {
      lib.SetSpeakerInfo(0, static_cast<int16_t>(i), Speaker(i), static_cast<int>(AudioSsrc(i)),
                         static_cast<int>(VideoSsrc(i)));
    }
    lib.SetRadioMicListenState(true);
  }

  // An upper bound only: three decoders under a sanitizer on a loaded 2-core machine take a while.
  static void ExpectClipDecoded(FrameSink& sink, int speaker) { mediatest::ExpectClipDecoded(sink, speaker, 45s); }

  CMediaSettings saved_;
};

TEST_F(MediaLibLoopback, RefusesOtherMediaVersionAndClosesRightAfterCreate) {
  CChatMediaLib lib;
  EXPECT_EQ(lib.Create(kRoom, kLocalUser, "n", "pw", 28), 0);
  EXPECT_FALSE(lib.IsCreated());
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(lib.Create(kRoom, kLocalUser, "n", "pw", 29), 1);
    EXPECT_TRUE(lib.IsCreated());
    lib.Close();
    EXPECT_FALSE(lib.IsCreated());
  }
}

TEST_F(MediaLibLoopback, DecodesOneToThreeSpeakersLikeFfmpeg) {
  for (int speakers = 1; speakers <= 3; speakers += 2) {
    SCOPED_TRACE(std::to_string(speakers) + " speakers");
    auto config = Config(speakers);
    config.echoRequestIntervalMs = 700;
    peers::LoopbackMediaServer server(config);
    FrameSink sink;
    CChatMediaLib lib;
    Start(lib, server, speakers, sink);
    for (int i = 0; i < speakers; ++i) ExpectClipDecoded(sink, i);
    EXPECT_TRUE(lib.GetCmsLoginState(0, 0));
    EXPECT_EQ(lib.GetJitterDelay(), 2200);
    // Logins and listen requests travel plain; the engine answered the echo requests
    // with their own bytes.
    for (const auto& r : server.controlLog()) {
      if (r.type == 30 || r.type == 32) {
        EXPECT_FALSE(r.enciphered);
      }
      if (r.type == 90) {
        EXPECT_TRUE(r.enciphered);
      }
    }
    // Listen requests repeat every 800 ms only until the reply comes.
    EXPECT_GE(server.count(32), 1);
    EXPECT_LE(server.count(32), 3);
    const auto answers = server.echoAnswers();
    ASSERT_FALSE(answers.empty());
    for (const auto& a : answers) {
      EXPECT_TRUE(a.matches);
      EXPECT_TRUE(a.padded);
    }
    lib.Close();
  }
}

TEST_F(MediaLibLoopback, BurstLossIsRecoveredBeforePlayoutWithShortJitterDelay) {
  auto config = Config(1);
  config.jitterDelay = 1200;   // loss requests must go out well before 1650 ms
  config.loops = 0;            // until closed, so every statistics period sees media
  config.impairment.seed = 5;  // bursts in both streams within the first loop
  config.impairment.dropRate = 0.04;
  config.impairment.burstMin = 2;
  config.impairment.burstMax = 5;
  peers::LoopbackMediaServer server(config);
  FrameSink sink;
  CChatMediaLib lib;
  const int64_t createdMs = server.nowMs();  // no later than the session's start
  Start(lib, server, 1, sink, /*speakersAfterLogin=*/true);
  ExpectClipDecoded(sink, 0);
  EXPECT_EQ(lib.GetJitterDelay(), 1200);

  // Every packet dropped in the first loop was asked for and sent again. How old a packet is
  // when it is asked for (no earlier than it could still come, early enough for its playout)
  // is pinned on the simulated clock (MediaLibLossRecovery): measured here in real time, a
  // stalled server or engine thread would skew it either way.
  const auto summary = server.impairmentSummary();
  ASSERT_GT(summary.dropped, 0);
  std::set<std::pair<uint32_t, uint16_t>> requested;
  for (const auto& r : server.lossRequests()) {
    requested.insert({r.ssrc, r.seq});
    EXPECT_TRUE(r.resent);
    EXPECT_EQ(r.userId, kLocalUser);
    EXPECT_EQ(r.media, r.ssrc == VideoSsrc(0) ? 1 : 0);
  }
  const auto& speaker = config.speakers[0];
  for (const auto& [ssrc, seq] : summary.droppedPackets) {
    const auto& clip = ssrc == speaker.videoSsrc ? speaker.video : speaker.audio;
    const bool firstLoop = static_cast<uint16_t>(seq - clip.front().seq) < clip.size();
    if (firstLoop) {
      EXPECT_TRUE(requested.count({ssrc, seq})) << "ssrc " << ssrc << " seq " << seq;
    }
  }

  // State reports on a 3 s schedule from the session's start; the first one after a statistics
  // period that covered both channels names them, with nothing lost at playout.
  auto reports = [&] {
    std::vector<std::pair<int64_t, STRU_CL_MS_STATE_REPORT_V3>> out;
    for (const auto& r : server.controlLog()) {
      STRU_CL_MS_STATE_REPORT_V3 report;
      if (r.type == 90 &&
          report.UnPack(reinterpret_cast<const char*>(r.payload.data()), static_cast<int>(r.payload.size()))) {
        out.emplace_back(r.atMs, report);
      }
    }
    return out;
  };
  auto withChannels = [&] {
    for (const auto& [at, report] : reports()) {
      if (report.count == 2) return true;
    }
    return false;
  };
  ASSERT_TRUE(server.waitFor(withChannels, kUpperBound));
  const auto all = reports();
  // The exact times are pinned on the simulated clock (MediaLibSchedule). On real time a busy
  // machine can only make a report late, and a late session pass sends what is due at once, so
  // what holds here is that no report comes before its step: report k at 3000·k ms or later.
  ASSERT_GE(all.size(), 2u);
  for (size_t k = 0; k < all.size(); ++k) {
    EXPECT_GE(all[k].first - createdMs, 3000 * static_cast<int64_t>(k)) << "report " << k << " came early";
  }
  const auto& report = std::find_if(all.begin(), all.end(), [](const auto& r) { return r.second.count == 2; })->second;
  EXPECT_EQ(report.roomId, kRoom);
  EXPECT_EQ(report.userId, kLocalUser);
  EXPECT_EQ(report.sessionKey, kSession);
  EXPECT_EQ(report.listenFlag, 1);
  EXPECT_EQ(report.reportKind, 1);
  EXPECT_EQ(report.micType, 0);
  EXPECT_EQ(static_cast<uint32_t>(report.channels[0].ssrc), AudioSsrc(0));
  EXPECT_EQ(static_cast<uint32_t>(report.channels[1].ssrc), VideoSsrc(0));
  for (int c = 0; c < 2; ++c) {
    EXPECT_GT(report.channels[c].received, 0) << "channel " << c;
    EXPECT_EQ(report.channels[c].lost, 0) << "channel " << c;
  }
  lib.Close();
}

TEST_F(MediaLibLoopback, SilentServerGetsLoginsAgain) {
  auto config = Config(0);
  config.ignoreLogins = 1000;
  config.echo = false;
  peers::LoopbackMediaServer server(config);
  FrameSink sink;
  CChatMediaLib lib;
  const int64_t createdMs = server.nowMs();  // no later than the session's start
  Start(lib, server, 0, sink);
  ASSERT_TRUE(server.waitFor([&] { return server.count(30) >= 3; }, kUpperBound));
  std::vector<int64_t> times;
  for (const auto& r : server.controlLog()) {
    if (r.type == 30) times.push_back(r.atMs);
  }
  // New requests (not the transport's resends, which the server counts once): one when the
  // address is set, then one on each check of the session's schedule, due when the time is past
  // a step of 800 ms from the session's start (pinned on the simulated clock in
  // MediaLibSchedule). The step at 0 is past once a millisecond has gone by at the session's
  // first pass, which a busy machine makes likely: so the third request comes 800 ms after the
  // start at the earliest. (Measured from the start: a busy machine may delay a check, never
  // bring one forward.)
  EXPECT_GE(times[2] - createdMs, 800);
  EXPECT_FALSE(lib.GetCmsLoginState(0, 0));
  EXPECT_EQ(server.count(32), 0);
  lib.Close();
}

TEST_F(MediaLibLoopback, EncipheredShortLoginReplyAndStrayTrafficAreHandled) {
  auto config = Config(1);
  config.encipherLoginReply = true;
  config.loginReplyLength = 24;  // no tail: the default delay
  peers::LoopbackMediaServer server(config);
  FrameSink sink;
  CChatMediaLib lib;
  Start(lib, server, 0, sink);
  ASSERT_TRUE(server.waitFor([&] { return lib.GetCmsLoginState(0, 0); }, kUpperBound));
  EXPECT_EQ(lib.GetJitterDelay(), 2200);

  // Records the client reads and ignores, an unknown type, cut records, a loss report and
  // a loss request for packets it never sent, and malformed datagrams.
  auto record = [](std::initializer_list<uint8_t> head, size_t size) {
    std::vector<uint8_t> r(head);
    r.resize(size, 0);
    return r;
  };
  for (const auto& r :
       {record({35, 0}, 20), record({44, 0}, 24), record({45, 0}, 14), record({99, 0}, 2), record({33, 0}, 19),
        record({38, 0}, 13), record({40, 0}, 15), record({40, 0}, 16), record({31}, 1), record({81, 0}, 10)}) {
    ASSERT_TRUE(server.sendControlToClient(r, false));
    ASSERT_TRUE(server.sendControlToClient(r, true));
  }
  std::vector<uint8_t> lossRequest = {0xC0, 104, 5, 0, 0, 0, 0, 0, 0x00, 0x10, 0, 0};
  lossRequest.resize(28, 0);
  server.sendToClient(lossRequest);
  lossRequest.resize(20);
  server.sendToClient(lossRequest);
  server.sendToClient({0xD0});
  server.sendToClient({0xF0, 103, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 200});  // bad pad count
  server.sendToClient({0xD0, 103, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x7F, 0x7F, 1});      // extension past the end

  // The session goes on: the speaker set now is listened to and decoded.
  lib.SetSpeakerInfo(0, 0, Speaker(0), static_cast<int>(AudioSsrc(0)), static_cast<int>(VideoSsrc(0)));
  ASSERT_TRUE(sink.WaitFor(Speaker(0), 5, 5, kUpperBound));
  lib.Close();
}

TEST_F(MediaLibLoopback, SpeakerSwitchAndLossRequestsFromTheServer) {
  auto config = Config(2);
  config.loops = 0;
  peers::LoopbackMediaServer server(config);
  FrameSink sink;
  CChatMediaLib lib;
  Start(lib, server, 1, sink);  // mic 0 plays speaker 0; speaker 1 streams unheard
  ASSERT_TRUE(sink.WaitFor(Speaker(0), 3, 3, kUpperBound));
  EXPECT_TRUE(sink.Video(Speaker(1)).empty());

  // While the round trip is short, a request for a packet still in the receive ring is
  // answered with the packet as it came, by type 104 and by a peer's loss report (40).
  const auto& clip = config.speakers[0].audio;
  const auto& first = clip[1];
  std::vector<uint8_t> request = {
      0xC0, 104, static_cast<uint8_t>(first.seq), static_cast<uint8_t>(first.seq >> 8), 0, 0, 0, 0};
  for (int i = 0; i < 4; ++i) request.push_back(static_cast<uint8_t>(AudioSsrc(0) >> (8 * i)));
  request.resize(28, 0);
  ASSERT_TRUE(server.sendToClient(request));
  const auto& second = clip[2];
  STRU_CL_CL_RTP_PACK_LOST_ID lost;
  lost.userId = 5;
  lost.ssrc = static_cast<int32_t>(AudioSsrc(0));
  lost.sequence = second.seq;
  char b[64];
  const int n = lost.Pack(b, sizeof(b));
  ASSERT_TRUE(server.sendControlToClient(std::vector<uint8_t>(b, b + n), false));
  auto answered = [&](const std::vector<uint8_t>& bytes) {
    const auto got = server.mediaFromClient();
    return std::find(got.begin(), got.end(), bytes) != got.end();
  };
  EXPECT_TRUE(server.waitFor([&] { return answered(first.bytes) && answered(second.bytes); }, kUpperBound));

  lib.SetSpeakerInfo(0, 0, Speaker(1), static_cast<int>(AudioSsrc(1)), static_cast<int>(VideoSsrc(1)));
  EXPECT_EQ(lib.GetCurrSpeaker(0, 0), Speaker(1));
  ASSERT_TRUE(sink.WaitFor(Speaker(1), 3, 3, kUpperBound));
  int64_t user = 0;
  int audio = 0, video = 0;
  ASSERT_EQ(lib.GetSpeakerInfo(0, 0, user, audio, video), 1);
  EXPECT_EQ(user, Speaker(1));
  EXPECT_EQ(static_cast<uint32_t>(audio), AudioSsrc(1));
  EXPECT_EQ(static_cast<uint32_t>(video), VideoSsrc(1));
  lib.Close();
}

}  // namespace
