#include "media/CRecvChannel.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ChannelConfigs.h"
#include "MediaClips.h"
#include "media/IMediaProcess.h"
#include "media/QVMovieFrame.h"
#include "media/STRU_ENDPOINT_INFO.h"
#include "media/SimClock.h"

using namespace mediatest;

namespace {

// Records the time stamps of the frames handed to the hook.
struct Recorder : IMediaProcess {
  void OnReadMediaData(long long, unsigned char, const QVMovieFrame* frame, unsigned, int, unsigned*) override {
    stamps.push_back(static_cast<uint32_t>(frame->timeStamp));
  }
  std::vector<uint32_t> stamps;
};

bool insert(CRecvChannel& ch, const WirePacket& p) {
  CRtpDataFrame f(reinterpret_cast<const char*>(p.bytes.data()), static_cast<int>(p.bytes.size()),
                  static_cast<int>(p.bytes.size()));
  return ch.InsertRtpFrame(&f);
}

// Pulls until nothing more is due now.
int pullAll(CRecvChannel& ch) {
  int produced = 0;
  for (int i = 0; i < 1000; ++i) {
    QVMovieFrame* frame = nullptr;
    unsigned length = 0;
    const bool ok = ch.ReadFrame(frame, 16392, length);
    if (frame) {
      ++produced;
      frame->release();
    } else if (!ok) {
      // Nothing due, or a lost frame: try once more to tell them apart.
      QVMovieFrame* again = nullptr;
      if (!ch.ReadFrame(again, 16392, length) && !again) return produced;
      if (again) {
        ++produced;
        again->release();
      }
    }
  }
  return produced;
}

const std::vector<WirePacket>& audioPackets() {
  static const auto packets = [] {
    PacketiseOptions o;
    o.ssrc = 7;
    o.firstSeq = 10;
    o.baseTs = 100000;
    o.payloadType = 97;
    return packetiseAudio(splitAdts(readFile("media/a24.aac")), o);
  }();
  return packets;
}

// A channel of one speaker on the simulated engine clock, its frames recorded by the hook.
class CRecvChannelTest : public ::testing::Test {
 protected:
  bool open(CChannelConfig config) {
    config.mediaHook = &hook;
    return ch.CreateChannel(config.device, &config) == 1;
  }

  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  STRU_ENDPOINT_INFO endpoint{1};
  Recorder hook;
  CRecvChannel ch{1, &endpoint};
};

}  // namespace

TEST_F(CRecvChannelTest, RingSizesFollowDelayAndPictureSize) {
  struct Case {
    CChannelConfig config;
    int queue;
    int frameSize;
    int maxDelay;
  };
  const std::vector<Case> cases = {
      {videoConfig(320, 240, 2200, 3500), 817, 76800, 3500},
      {audioConfig(2200, 3500), 126, 1560, 3500},
      {audioConfig(2200, 2000), 98, 1560, 2640},            // maximum raised to 1.2 x the delay
      {videoConfig(0, 240, 2200, 3500), 817, 76800, 3500},  // invalid size: 320 x 240
      {videoConfig(5000, 240, 2200, 3500), 817, 76800, 3500},
  };
  for (const auto& c : cases) {
    CRecvChannel channel(1, &endpoint);
    CChannelConfig config = c.config;
    ASSERT_EQ(channel.CreateChannel(config.device, &config), 1);
    EXPECT_EQ(channel.QueueLength(), c.queue);
    EXPECT_EQ(channel.FrameSize(), c.frameSize);
    EXPECT_EQ(channel.MaxJitterDelay(), c.maxDelay);
  }
}

TEST_F(CRecvChannelTest, CreationRefusesUnknownCodecsAndColourSpaces) {
  CChannelConfig v = videoConfig();
  v.colorSpace = 12;
  EXPECT_EQ(ch.CreateChannel(1, &v), 0);
  CChannelConfig a = audioConfig();
  a.codecId = 26;
  EXPECT_EQ(ch.CreateChannel(0, &a), 0);
  CChannelConfig other = audioConfig();
  EXPECT_EQ(ch.CreateChannel(2, &other), 0);
  EXPECT_EQ(ch.QueueLength(), 0) << "a failed channel stays closed";
}

TEST_F(CRecvChannelTest, AudioWaitsForTheJitterDelayThenPlaysInSequenceOrder) {
  ASSERT_TRUE(open(audioConfig(120, 480)));
  const auto& p = audioPackets();
  // 10, 12, 11: the late packet fills its gap.
  ASSERT_TRUE(insert(ch, p[0]));
  ASSERT_TRUE(insert(ch, p[2]));
  ASSERT_TRUE(insert(ch, p[1]));
  clock.Advance(119);
  EXPECT_EQ(pullAll(ch), 0) << "still buffering";
  clock.Advance(1);
  pullAll(ch);
  ASSERT_EQ(hook.stamps.size(), 1u) << "the next frames are due by their time stamps";
  clock.Advance(86);
  pullAll(ch);
  EXPECT_EQ(hook.stamps, (std::vector<uint32_t>{p[0].ts, p[1].ts, p[2].ts}));
}

TEST_F(CRecvChannelTest, AudioWithEnoughBufferedTimeStartsEarly) {
  ASSERT_TRUE(open(audioConfig(120, 480)));
  const auto& p = audioPackets();
  // Four packets span 128 ms of time stamps: due at once.
  for (int i = 0; i < 4; ++i) insert(ch, p[static_cast<size_t>(i)]);
  QVMovieFrame* frame = nullptr;
  unsigned length = 0;
  ch.ReadFrame(frame, 16392, length);
  if (frame) frame->release();
  int received = 0, dropped = 0, requested = 0, lost = 0;
  clock.Advance(5001);
  ASSERT_TRUE(ch.GetChannelRecvState(received, dropped, requested, lost));
  EXPECT_EQ(received, 4);
  EXPECT_EQ(lost, 0);
  // The first read consumed the head packet.
  EXPECT_EQ(ch.CheckLostFrame(nullptr, nullptr, 0, 180, 300), 0);
}

TEST_F(CRecvChannelTest, StatisticsCountDuplicatesAndAnswerOncePerFiveSeconds) {
  ASSERT_TRUE(open(audioConfig()));
  const auto& p = audioPackets();
  insert(ch, p[0]);
  EXPECT_FALSE(insert(ch, p[0]));
  int received = 0, dropped = 0, requested = 0, lost = 0;
  EXPECT_FALSE(ch.GetChannelRecvState(received, dropped, requested, lost)) << "within 5 s of creation";
  clock.Advance(5001);
  ASSERT_TRUE(ch.GetChannelRecvState(received, dropped, requested, lost));
  EXPECT_EQ(received, 2);
  EXPECT_EQ(dropped, 1);
  insert(ch, p[1]);
  clock.Advance(4000);
  EXPECT_FALSE(ch.GetChannelRecvState(received, dropped, requested, lost));
  clock.Advance(1001);
  ASSERT_TRUE(ch.GetChannelRecvState(received, dropped, requested, lost));
  EXPECT_EQ(received, 1);
  EXPECT_EQ(dropped, 0);
}

TEST_F(CRecvChannelTest, LossBurstOfThirtyPacketsDoesNotFreezeAudio) {
  ASSERT_TRUE(open(audioConfig(120, 480)));  // ring of 26 slots
  const auto& p = audioPackets();
  for (size_t i = 0; i < 5; ++i) insert(ch, p[i]);
  for (size_t i = 35; i < 45; ++i) EXPECT_TRUE(insert(ch, p[i])) << i;
  for (int step = 0; step < 100; ++step) {
    clock.Advance(20);
    pullAll(ch);
  }
  ASSERT_FALSE(hook.stamps.empty());
  EXPECT_EQ(hook.stamps.back(), p[44].ts);
}

TEST_F(CRecvChannelTest, StoredPacketsAreHandedOutWhole) {
  ASSERT_TRUE(open(audioConfig()));
  const auto& p = audioPackets();
  for (size_t i = 0; i < 4; ++i) insert(ch, p[i]);
  std::vector<char> out(1560);
  int length = static_cast<int>(out.size());
  ASSERT_TRUE(ch.GetRtpFrameData(p[1].seq, out.data(), length));
  EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + length), p[1].bytes);
  int tooSmall = static_cast<int>(p[1].bytes.size()) - 1;
  EXPECT_FALSE(ch.GetRtpFrameData(p[1].seq, out.data(), tooSmall));
  length = 1560;
  EXPECT_FALSE(ch.GetRtpFrameData(static_cast<uint16_t>(p[0].seq - 1), out.data(), length));
}

// Video behind the speaker's audio and behind its own time by more than a second catches up
// where pictures can resume: the frames before the newest key frame that is due are thrown
// away, not decoded.
TEST_F(CRecvChannelTest, VideoThatLagsTheAudioBySecondsIsThrownAway) {
  const auto units = splitAccessUnits(readFile("media/v320.h264"));
  ASSERT_TRUE(units[0].key && units[10].key);
  PacketiseOptions o;
  o.ssrc = 8;
  o.baseTs = 100000;
  const auto packets = packetiseVideo(std::vector<AccessUnit>(units.begin(), units.begin() + 12), o);
  struct Case {
    unsigned audioStamp;
    uint32_t firstShown;
  };
  // Video play stamp 3900: audio at 5000 leads by 1100 ms (frames 0-9 thrown away, the key
  // frame 10 resumes), at 4900 by 1000 (every frame kept).
  for (const Case& c : std::vector<Case>{{5000, 100000 + 10 * 40}, {4900, 100000}}) {
    STRU_ENDPOINT_INFO speaker(1);
    CRecvChannel channel(1, &speaker);
    Recorder recorder;
    CChannelConfig config = videoConfig(320, 240, 600, 1200);
    config.mediaHook = &recorder;
    ASSERT_EQ(channel.CreateChannel(1, &config), 1);
    for (const auto& p : packets) insert(channel, p);
    speaker.OnTimeStampChange(static_cast<unsigned>(clock.Now()), 100000);
    speaker.SetPlayTimeStamp(3900, c.audioStamp);
    clock.Advance(1480);  // all twelve frames are due, the first 1.48 s behind its time
    pullAll(channel);
    ASSERT_FALSE(recorder.stamps.empty()) << c.audioStamp;
    EXPECT_EQ(recorder.stamps.front(), c.firstShown) << c.audioStamp;
    EXPECT_EQ(recorder.stamps.back(), 100000u + 11 * 40) << c.audioStamp;
    unsigned video = 0, audio = 0;
    speaker.GetPlayTimeStamp(video, audio);
    EXPECT_GE(video, 100000u) << "the video play stamp follows the frames taken";
  }
}

// Stamps a hostile sender chose nearly 2^31 ms before the shared base: the frame is 24.8 days
// behind its time, not ahead of it (in 32-bit arithmetic "3070 - -2147483250" overflowed and
// the frame counted as early). Frames before the newest due key frame are thrown away.
TEST_F(CRecvChannelTest, AStampNearlyHalfTheClockBeforeTheBaseIsFarBehindItsTime) {
  const auto units = splitAccessUnits(readFile("media/v320.h264"));
  ASSERT_TRUE(units[0].key && units[10].key);
  PacketiseOptions o;
  o.ssrc = 8;
  o.baseTs = 100000;
  const auto packets = packetiseVideo(std::vector<AccessUnit>(units.begin(), units.begin() + 12), o);
  STRU_ENDPOINT_INFO speaker(1);
  CRecvChannel channel(1, &speaker);
  Recorder recorder;
  CChannelConfig config = videoConfig(320, 240, 600, 1200);
  config.mediaHook = &recorder;
  ASSERT_EQ(channel.CreateChannel(1, &config), 1);
  for (const auto& p : packets) insert(channel, p);
  // The base's stamp lies 2147483250 ms after the first frame's, modulo 2^32.
  const uint32_t remoteBase = 100000u + 2147483250u;
  speaker.OnTimeStampChange(static_cast<unsigned>(clock.Now()), remoteBase);
  speaker.SetPlayTimeStamp(3900, 5000);  // the audio leads the video by 1.1 s
  clock.Advance(3070);
  pullAll(channel);
  ASSERT_FALSE(recorder.stamps.empty());
  EXPECT_EQ(recorder.stamps.front(), 100000u + 10 * 40) << "resumes at the newest due key frame";
  for (uint32_t stamp : recorder.stamps) EXPECT_GE(stamp, 100000u + 10 * 40) << "nothing before it is shown";
}

TEST_F(CRecvChannelTest, AudioCatchUpDropsFramesWhileTheBufferHoldsTooMuch) {
  ASSERT_TRUE(open(audioConfig(120, 2000)));
  const auto& p = audioPackets();
  // 20 packets span 810 ms: more than max(500, 1.5 x 120) ms.
  for (size_t i = 0; i < 20; ++i) insert(ch, p[i]);
  ch.CheckJitterDelay();
  EXPECT_TRUE(hook.stamps.empty()) << "thrown away, not decoded";
  // What is left spans less than the delay and plays when due.
  clock.Advance(1000);
  pullAll(ch);
  ASSERT_FALSE(hook.stamps.empty());
  EXPECT_LT(static_cast<int32_t>(p[19].ts - hook.stamps.front()), 120);
  // A buffer of 400 ms is left alone.
  CRecvChannel calm(1, &endpoint);
  Recorder calmHook;
  CChannelConfig c2 = audioConfig(120, 2000);
  c2.mediaHook = &calmHook;
  ASSERT_EQ(calm.CreateChannel(0, &c2), 1);
  for (size_t i = 20; i < 30; ++i) insert(calm, p[i]);
  calm.SetJitterTime(300);  // runs the check: max(500, 450) is not exceeded
  EXPECT_EQ(calm.CurrentJitterDelay(), 300);
  for (int step = 0; step < 40; ++step) {
    clock.Advance(50);
    pullAll(calm);
  }
  EXPECT_EQ(calmHook.stamps.size(), 10u) << "every frame played";
}

// The engine's receive threads can hand a stream's first packets over in either order. The
// packets that arrive before the first one must not fix the start of the stream: every frame
// plays, in order, with nothing counted as dropped or lost.
TEST_F(CRecvChannelTest, FirstPacketOvertakenByLaterOnesStillPlays) {
  PacketiseOptions vo;
  vo.ssrc = 8;
  vo.firstSeq = 65534;  // the overtaken packets straddle the sequence wrap
  vo.baseTs = 0xFFFFFFF0u;
  vo.maxChunk = 500;
  const auto units = splitAccessUnits(readFile("media/v320.h264"));
  const auto video = packetiseVideo(std::vector<AccessUnit>(units.begin(), units.begin() + 5), vo);
  const std::vector<WirePacket> audio(audioPackets().begin(), audioPackets().begin() + 8);
  ASSERT_TRUE(units[0].key);
  ASSERT_GE(std::count_if(video.begin(), video.end(), [](const WirePacket& p) { return p.frame == 0; }), 5)
      << "the key frame must span several packets";

  struct Case {
    const char* name;
    bool isVideo;
    std::vector<size_t> firstArrivals;  // packet indices that arrive first, in this order; the rest follow
  };
  const std::vector<Case> cases = {
      {"audio: second before first", false, {1, 0}},
      {"audio: first overtaken by three", false, {1, 2, 3, 0}},
      {"video: second share of the key frame before its head", true, {1, 0}},
      {"video: key frame head overtaken by four shares", true, {1, 2, 3, 4, 0}},
      {"video: head and second share overtaken", true, {2, 3, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& packets = c.isVideo ? video : audio;
    STRU_ENDPOINT_INFO speaker(1);
    CRecvChannel channel(1, &speaker);
    Recorder recorder;
    CChannelConfig config = c.isVideo ? videoConfig(320, 240, 120, 480) : audioConfig(120, 480);
    config.mediaHook = &recorder;
    ASSERT_EQ(channel.CreateChannel(config.device, &config), 1);

    std::vector<size_t> order = c.firstArrivals;
    for (size_t i = 0; i < packets.size(); ++i) {
      if (std::find(order.begin(), order.end(), i) == order.end()) order.push_back(i);
    }
    for (size_t i : order) EXPECT_TRUE(insert(channel, packets[i])) << "packet " << i;
    for (int step = 0; step < 50; ++step) {
      clock.Advance(20);
      pullAll(channel);
    }

    std::vector<uint32_t> expected;
    for (const auto& p : packets) {
      if (expected.empty() || expected.back() != p.ts) expected.push_back(p.ts);
    }
    EXPECT_EQ(recorder.stamps, expected);
    clock.Advance(5001);
    int received = 0, dropped = 0, requested = 0, lost = 0;
    ASSERT_TRUE(channel.GetChannelRecvState(received, dropped, requested, lost));
    EXPECT_EQ(received, static_cast<int>(packets.size()));
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(lost, 0);
  }
}

TEST_F(CRecvChannelTest, PacketBeforeAFrameAlreadyPlayedIsRefused) {
  ASSERT_TRUE(open(audioConfig(120, 480)));
  const auto& p = audioPackets();
  ASSERT_TRUE(insert(ch, p[1]));
  ASSERT_TRUE(insert(ch, p[2]));
  clock.Advance(120);
  pullAll(ch);
  ASSERT_EQ(hook.stamps, std::vector<uint32_t>{p[1].ts});
  EXPECT_FALSE(insert(ch, p[0])) << "its time to play has passed";
  clock.Advance(200);
  pullAll(ch);
  EXPECT_EQ(hook.stamps, (std::vector<uint32_t>{p[1].ts, p[2].ts}));
}
