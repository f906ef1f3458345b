#include "media/CRecvChannel.h"

#include <gtest/gtest.h>

#include "ManualClock.h"
#include "MediaClips.h"
#include "media/IMediaProcess.h"
#include "media/QVMovieFrame.h"
#include "media/STRU_ENDPOINT_INFO.h"

using namespace mediatest;

namespace {

// Records the time stamps of the frames handed to the hook.
struct Recorder : IMediaProcess {
  void OnReadMediaData(long long, unsigned char, const QVMovieFrame* frame, unsigned, int, unsigned*) override {
    stamps.push_back(static_cast<uint32_t>(frame->timeStamp));
  }
  std::vector<uint32_t> stamps;
};

CChannelConfig audioConfig(int jitter = 120, int maxJitter = 480) {
  CChannelConfig c;
  c.codecId = CChannelConfig::kCodecAAC;
  c.device = 0;
  c.jitterDelay = jitter;
  c.maxJitterDelay = maxJitter;
  c.sampleRate = 48000;
  c.channels = 2;
  c.bitsPerSample = 16;
  c.bitRate = 32;
  return c;
}

CChannelConfig videoConfig(int16_t w = 320, int16_t h = 240, int jitter = 120, int maxJitter = 480) {
  CChannelConfig c;
  c.codecId = CChannelConfig::kCodecH264;
  c.device = 1;
  c.jitterDelay = jitter;
  c.maxJitterDelay = maxJitter;
  c.width = w;
  c.height = h;
  c.colorSpace = 24;
  return c;
}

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

}  // namespace

TEST(CRecvChannel, RingSizesFollowDelayAndPictureSize) {
  ManualClock clock;
  struct Case {
    CChannelConfig config;
    int queue;
    int frameSize;
    int maxDelay;
  };
  const std::vector<Case> cases = {
      {videoConfig(320, 240, 2200, 3500), 817, 76800, 3500},
      {audioConfig(2200, 3500), 126, 1560, 3500},
      {audioConfig(2200, 2000), 98, 1560, 2640},     // maximum raised to 1.2 x the delay
      {videoConfig(0, 240, 2200, 3500), 817, 76800, 3500},  // invalid size: 320 x 240
      {videoConfig(5000, 240, 2200, 3500), 817, 76800, 3500},
  };
  for (const auto& c : cases) {
    STRU_ENDPOINT_INFO endpoint(1);
    CRecvChannel ch(1, &endpoint);
    CChannelConfig config = c.config;
    ASSERT_EQ(ch.CreateChannel(config.device, &config), 1);
    EXPECT_EQ(ch.QueueLength(), c.queue);
    EXPECT_EQ(ch.FrameSize(), c.frameSize);
    EXPECT_EQ(ch.MaxJitterDelay(), c.maxDelay);
  }
}

TEST(CRecvChannel, CreationRefusesUnknownCodecsAndColourSpaces) {
  ManualClock clock;
  STRU_ENDPOINT_INFO endpoint(1);
  CRecvChannel ch(1, &endpoint);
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

TEST(CRecvChannel, AudioWaitsForTheJitterDelayThenPlaysInSequenceOrder) {
  ManualClock clock;
  STRU_ENDPOINT_INFO endpoint(1);
  CRecvChannel ch(1, &endpoint);
  Recorder hook;
  CChannelConfig c = audioConfig(120, 480);
  c.mediaHook = &hook;
  ASSERT_EQ(ch.CreateChannel(0, &c), 1);
  const auto& p = audioPackets();
  // 10, 12, 11: the late packet fills its gap.
  ASSERT_TRUE(insert(ch, p[0]));
  ASSERT_TRUE(insert(ch, p[2]));
  ASSERT_TRUE(insert(ch, p[1]));
  clock.advance(119);
  EXPECT_EQ(pullAll(ch), 0) << "still buffering";
  clock.advance(1);
  pullAll(ch);
  ASSERT_EQ(hook.stamps.size(), 1u) << "the next frames are due by their time stamps";
  clock.advance(86);
  pullAll(ch);
  EXPECT_EQ(hook.stamps, (std::vector<uint32_t>{p[0].ts, p[1].ts, p[2].ts}));
}

TEST(CRecvChannel, AudioWithEnoughBufferedTimeStartsEarly) {
  ManualClock clock;
  STRU_ENDPOINT_INFO endpoint(1);
  CRecvChannel ch(1, &endpoint);
  Recorder hook;
  CChannelConfig c = audioConfig(120, 480);
  c.mediaHook = &hook;
  ASSERT_EQ(ch.CreateChannel(0, &c), 1);
  const auto& p = audioPackets();
  // Four packets span 128 ms of time stamps: due at once.
  for (int i = 0; i < 4; ++i) insert(ch, p[static_cast<size_t>(i)]);
  QVMovieFrame* frame = nullptr;
  unsigned length = 0;
  ch.ReadFrame(frame, 16392, length);
  if (frame) frame->release();
  int received = 0, dropped = 0, requested = 0, lost = 0;
  clock.advance(5001);
  ASSERT_TRUE(ch.GetChannelRecvState(received, dropped, requested, lost));
  EXPECT_EQ(received, 4);
  EXPECT_EQ(lost, 0);
  // The first read consumed the head packet.
  EXPECT_EQ(ch.CheckLostFrame(nullptr, nullptr, 0, 180, 300), 0);
}

TEST(CRecvChannel, StatisticsCountDuplicatesAndAnswerOncePerFiveSeconds) {
  ManualClock clock;
  STRU_ENDPOINT_INFO endpoint(1);
  CRecvChannel ch(1, &endpoint);
  CChannelConfig c = audioConfig();
  ASSERT_EQ(ch.CreateChannel(0, &c), 1);
  const auto& p = audioPackets();
  insert(ch, p[0]);
  EXPECT_FALSE(insert(ch, p[0]));
  int received = 0, dropped = 0, requested = 0, lost = 0;
  EXPECT_FALSE(ch.GetChannelRecvState(received, dropped, requested, lost)) << "within 5 s of creation";
  clock.advance(5001);
  ASSERT_TRUE(ch.GetChannelRecvState(received, dropped, requested, lost));
  EXPECT_EQ(received, 2);
  EXPECT_EQ(dropped, 1);
  insert(ch, p[1]);
  clock.advance(4000);
  EXPECT_FALSE(ch.GetChannelRecvState(received, dropped, requested, lost));
  clock.advance(1001);
  ASSERT_TRUE(ch.GetChannelRecvState(received, dropped, requested, lost));
  EXPECT_EQ(received, 1);
  EXPECT_EQ(dropped, 0);
}

TEST(CRecvChannel, LossBurstOfThirtyPacketsDoesNotFreezeAudio) {
  ManualClock clock;
  STRU_ENDPOINT_INFO endpoint(1);
  CRecvChannel ch(1, &endpoint);
  Recorder hook;
  CChannelConfig c = audioConfig(120, 480);  // ring of 26 slots
  c.mediaHook = &hook;
  ASSERT_EQ(ch.CreateChannel(0, &c), 1);
  const auto& p = audioPackets();
  for (size_t i = 0; i < 5; ++i) insert(ch, p[i]);
  for (size_t i = 35; i < 45; ++i) EXPECT_TRUE(insert(ch, p[i])) << i;
  for (int step = 0; step < 100; ++step) {
    clock.advance(20);
    pullAll(ch);
  }
  ASSERT_FALSE(hook.stamps.empty());
  EXPECT_EQ(hook.stamps.back(), p[44].ts);
}

TEST(CRecvChannel, StoredPacketsAreHandedOutWhole) {
  ManualClock clock;
  STRU_ENDPOINT_INFO endpoint(1);
  CRecvChannel ch(1, &endpoint);
  CChannelConfig c = audioConfig();
  ASSERT_EQ(ch.CreateChannel(0, &c), 1);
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

TEST(CRecvChannel, VideoThatLagsTheAudioBySecondsIsThrownAway) {
  ManualClock clock;
  const auto units = splitAccessUnits(readFile("media/v320.h264"));
  PacketiseOptions o;
  o.ssrc = 8;
  o.baseTs = 100000;
  const auto packets = packetiseVideo(std::vector<AccessUnit>(units.begin(), units.begin() + 5), o);
  struct Case {
    unsigned audioStamp;
    bool played;
  };
  // Video play stamp 3900: audio at 5000 leads by 1100 ms (thrown away), at 4900 by 1000 (kept).
  for (const Case& c : std::vector<Case>{{5000, false}, {4900, true}}) {
    STRU_ENDPOINT_INFO endpoint(1);
    CRecvChannel ch(1, &endpoint);
    Recorder hook;
    CChannelConfig config = videoConfig(320, 240, 600, 1200);
    config.mediaHook = &hook;
    ASSERT_EQ(ch.CreateChannel(1, &config), 1);
    for (const auto& p : packets) insert(ch, p);
    endpoint.OnTimeStampChange(static_cast<unsigned>(clock.Now()), 100000);
    endpoint.SetPlayTimeStamp(3900, c.audioStamp);
    clock.advance(200);  // all five frames are due
    pullAll(ch);
    EXPECT_EQ(hook.stamps.empty(), !c.played) << c.audioStamp;
    unsigned video = 0, audio = 0;
    endpoint.GetPlayTimeStamp(video, audio);
    EXPECT_GE(video, 100000u) << "the video play stamp follows the frames taken";
  }
}
