// Play-out rules of a receive channel seen through its public interface on the simulated
// engine clock: video after a ring reset, the hold of an incomplete video frame at short
// delays, and the play state.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "ChannelConfigs.h"
#include "MediaClips.h"
#include "media/CRecvChannel.h"
#include "media/IMediaProcess.h"
#include "media/QVMovieFrame.h"
#include "media/STRU_ENDPOINT_INFO.h"
#include "media/SimClock.h"

using namespace mediatest;

namespace {

constexpr uint32_t kBaseTs = 100000;
constexpr uint32_t kFrameMs = 40;  // the clip is packetised at 25 pictures per second

struct StampRecorder : IMediaProcess {
  void OnReadMediaData(long long, unsigned char, const QVMovieFrame* frame, unsigned, int, unsigned*) override {
    stamps.insert(static_cast<uint32_t>(frame->timeStamp));
  }
  std::set<uint32_t> stamps;
};

bool Insert(CRecvChannel& ch, const WirePacket& p) {
  CRtpDataFrame f(reinterpret_cast<const char*>(p.bytes.data()), static_cast<int>(p.bytes.size()),
                  static_cast<int>(p.bytes.size()));
  return ch.InsertRtpFrame(&f);
}

// One pull as the render device does it; counts what the decoder produced.
struct Pull {
  bool delivered = false;
  bool produced = false;
};
Pull PullOnce(CRecvChannel& ch) {
  QVMovieFrame* frame = nullptr;
  unsigned length = 0;
  Pull p;
  p.delivered = ch.ReadFrame(frame, 16392, length);
  p.produced = frame != nullptr;
  if (frame) frame->release();
  return p;
}

// Pulls far more often than there are frames due now: a pull with nothing due changes
// nothing, and a frame the decoder refuses must not end the pulling early.
void PullDue(CRecvChannel& ch) {
  for (int i = 0; i < 200; ++i) PullOnce(ch);
}

uint32_t StampOf(int frame) { return kBaseTs + kFrameMs * static_cast<uint32_t>(frame); }

const std::vector<AccessUnit>& Units() {
  static const auto units = splitAccessUnits(readFile("media/v320.h264"));
  return units;
}

std::vector<WirePacket> VideoPackets(int frames, int maxChunk = 1100) {
  PacketiseOptions o;
  o.ssrc = 8;
  o.baseTs = kBaseTs;
  o.maxChunk = maxChunk;
  return packetiseVideo(std::vector<AccessUnit>(Units().begin(), Units().begin() + frames), o);
}

class RecvChannelPlayout : public ::testing::Test {
 protected:
  // A channel of one speaker whose time base is set now to the clip's first stamp, so frame
  // i is due i × 40 ms from now (plus any hold).
  std::unique_ptr<CRecvChannel> Open(CChannelConfig config, STRU_ENDPOINT_INFO& endpoint) {
    config.mediaHook = &hook;
    auto ch = std::make_unique<CRecvChannel>(1, &endpoint);
    if (ch->CreateChannel(config.device, &config) != 1) return nullptr;
    endpoint.OnTimeStampChange(static_cast<unsigned>(clock.Now()), kBaseTs);
    return ch;
  }
  void AdvanceTo(int64_t ms) {
    clock.Advance(ms - elapsed_);
    elapsed_ = ms;
  }

  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scopedClock{&clock};
  STRU_ENDPOINT_INFO speaker{1};
  StampRecorder hook;

 private:
  int64_t elapsed_ = 0;
};

TEST_F(RecvChannelPlayout, VideoAfterARingResetShowsNothingUntilTheNextKeyFrame) {
  ASSERT_TRUE(Units()[0].key && Units()[10].key);
  for (int i = 1; i < 10; ++i) ASSERT_FALSE(Units()[static_cast<size_t>(i)].key) << i;
  auto ch = Open(videoConfig(320, 240, 600, 1200), speaker);
  ASSERT_TRUE(ch);
  const auto packets = VideoPackets(16);
  for (const auto& p : packets) {
    if (p.frame <= 4) Insert(*ch, p);
  }
  AdvanceTo(4 * kFrameMs);
  PullDue(*ch);
  for (int f = 0; f <= 4; ++f) EXPECT_TRUE(hook.stamps.count(StampOf(f))) << "frame " << f;

  // From frame 5 on the sequence numbers jump further than the ring can hold: it starts
  // afresh. No picture is missing, so frame 5 could be decoded, but what went with the
  // reset is unknown: pictures wait for the key frame 10.
  for (auto p : packets) {
    if (p.frame < 5) continue;
    const auto seq = static_cast<uint16_t>(p.seq + 2000);
    p.bytes[2] = static_cast<uint8_t>(seq);
    p.bytes[3] = static_cast<uint8_t>(seq >> 8);
    Insert(*ch, p);
  }
  AdvanceTo(15 * kFrameMs);
  PullDue(*ch);
  for (int f = 5; f < 10; ++f) EXPECT_FALSE(hook.stamps.count(StampOf(f))) << "frame " << f << " was shown";
  for (int f = 10; f < 16; ++f) EXPECT_TRUE(hook.stamps.count(StampOf(f))) << "frame " << f << " was not shown";
}

// The packets of frame 1 in a clip cut into packets of 200 bytes at most.
std::vector<WirePacket> FrameOne(const std::vector<WirePacket>& packets) {
  std::vector<WirePacket> out;
  for (const auto& p : packets) {
    if (p.frame == 1) out.push_back(p);
  }
  return out;
}

TEST(RecvChannelHold, ShortDelayHoldsAnIncompleteVideoFrameSixtyMs) {
  // Frame 1 misses one of its packets until 99 ms, 59 ms after it was due. With a delay of
  // at most 300 ms it is held for 60 ms and plays whole; above that it is read incomplete
  // and counted lost.
  struct Case {
    int jitter;
    bool held;
  };
  for (const Case c : {Case{300, true}, Case{301, false}}) {
    SCOPED_TRACE("jitter delay " + std::to_string(c.jitter));
    SimClock clock{1'700'000'000'000};
    ScopedEngineClock scoped{&clock};
    STRU_ENDPOINT_INFO speaker{1};
    StampRecorder hook;
    CChannelConfig config = videoConfig(320, 240, c.jitter, 1200);
    config.mediaHook = &hook;
    CRecvChannel ch(1, &speaker);
    ASSERT_EQ(ch.CreateChannel(1, &config), 1);
    speaker.OnTimeStampChange(static_cast<unsigned>(clock.Now()), kBaseTs);
    const auto packets = VideoPackets(4, 200);
    const auto frame1 = FrameOne(packets);
    ASSERT_GE(frame1.size(), 2u) << "frame 1 must travel in several packets";
    const WirePacket late = frame1[1];
    for (const auto& p : packets) {
      if (p.seq != late.seq) Insert(ch, p);
    }
    PullOnce(ch);  // frame 0 at 0 ms
    ASSERT_TRUE(hook.stamps.count(StampOf(0)));
    clock.Advance(40);
    PullOnce(ch);
    clock.Advance(59);
    PullOnce(ch);
    Insert(ch, late);
    PullOnce(ch);
    EXPECT_EQ(hook.stamps.count(StampOf(1)) == 1, c.held);
    clock.Advance(5001);
    int received = 0, dropped = 0, requested = 0, lost = 0;
    ASSERT_TRUE(ch.GetChannelRecvState(received, dropped, requested, lost));
    EXPECT_EQ(lost == 0, c.held) << lost << " lost";
  }
}

TEST_F(RecvChannelPlayout, HoldShrinksByFiveMsForEachLookAtACompleteFrame) {
  auto ch = Open(videoConfig(320, 240, 300, 1200), speaker);
  ASSERT_TRUE(ch);
  const auto packets = VideoPackets(4, 200);
  const auto frame1 = FrameOne(packets);
  ASSERT_GE(frame1.size(), 2u);
  const WirePacket late = frame1[1];
  for (const auto& p : packets) {
    if (p.seq != late.seq) Insert(*ch, p);
  }
  PullOnce(*ch);  // frame 0
  AdvanceTo(40);
  PullOnce(*ch);  // frame 1 incomplete: held 60 ms
  Insert(*ch, late);
  AdvanceTo(94);
  PullOnce(*ch);  // complete now: the hold comes down to 55 ms, due at 95
  EXPECT_FALSE(hook.stamps.count(StampOf(1)));
  AdvanceTo(95);
  PullOnce(*ch);  // 50 ms: due at 90
  EXPECT_TRUE(hook.stamps.count(StampOf(1)));
  // Frame 2 (80 ms) is complete: at 124 the hold has come down to 45 ms, not yet due; at 125
  // it is 40 ms and the frame plays.
  AdvanceTo(124);
  PullOnce(*ch);
  EXPECT_FALSE(hook.stamps.count(StampOf(2)));
  AdvanceTo(125);
  PullOnce(*ch);
  EXPECT_TRUE(hook.stamps.count(StampOf(2)));
}

TEST_F(RecvChannelPlayout, PlayStateOffDecodesButDeliversNothing) {
  struct Case {
    const char* name;
    CChannelConfig config;
    std::vector<WirePacket> packets;
  };
  PacketiseOptions audio;
  audio.ssrc = 7;
  audio.baseTs = kBaseTs;
  audio.payloadType = 97;
  const std::vector<Case> cases = {
      {"audio", audioConfig(), packetiseAudio(splitAdts(readFile("media/a24.aac")), audio)},
      {"video", videoConfig(320, 240, 600, 1200), VideoPackets(10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    hook.stamps.clear();
    STRU_ENDPOINT_INFO endpoint{2};
    auto ch = Open(c.config, endpoint);
    ASSERT_TRUE(ch);
    for (const auto& p : c.packets) {
      if (p.frame < 5) Insert(*ch, p);
    }
    ch->SetPlayState(false);
    EXPECT_FALSE(ch->GetPlayState());
    clock.Advance(1000);
    int produced = 0;
    for (int i = 0; i < 20; ++i) {
      clock.Advance(50);  // the first frame read sets the time base: the rest fall due later
      const Pull p = PullOnce(*ch);
      EXPECT_FALSE(p.delivered);
      produced += p.produced ? 1 : 0;
    }
    EXPECT_GE(produced, 4) << "frames are still decoded";
    EXPECT_TRUE(hook.stamps.empty()) << "but none reaches the hook";
    // Back on: the next frames reach the hook.
    ch->SetPlayState(true);
    for (const auto& p : c.packets) {
      if (p.frame >= 5 && p.frame < 10) Insert(*ch, p);
    }
    for (int i = 0; i < 20; ++i) {
      clock.Advance(50);
      PullDue(*ch);
    }
    EXPECT_GE(hook.stamps.size(), 4u);
  }
}

}  // namespace
