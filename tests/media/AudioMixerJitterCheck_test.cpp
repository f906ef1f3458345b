// The audio mixer runs each channel's jitter check (the catch-up that throws away a backlog
// beyond the delay) on its first tick and then once every 10 s, not on the ticks between.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ChannelConfigs.h"
#include "MediaClips.h"
#include "media/CAudioMixer.h"
#include "media/CRecvChannel.h"
#include "media/IMediaProcess.h"
#include "media/QVMovieFrame.h"
#include "media/STRU_ENDPOINT_INFO.h"
#include "media/SimClock.h"

using namespace mediatest;

namespace {

constexpr int64_t kTickMs = CAudioMixer::kTickMs;

struct FirstStamp : IMediaProcess {
  void OnReadMediaData(long long, unsigned char, const QVMovieFrame* frame, unsigned, int, unsigned*) override {
    if (!seen) first = static_cast<uint32_t>(frame->timeStamp);
    seen = true;
  }
  bool seen = false;
  uint32_t first = 0;
};

// One speaker's audio channel whose frames are decoded but not played until asked.
struct Speaker {
  explicit Speaker(unsigned ssrc) : endpoint(ssrc), channel(ssrc, &endpoint) {
    CChannelConfig config = audioConfig(120, 20000);  // a ring for the whole backlog
    config.mediaHook = &hook;
    ok = channel.CreateChannel(0, &config) == 1;
    channel.SetChannelID(ssrc);
    channel.SetPlayState(false);
  }
  STRU_ENDPOINT_INFO endpoint;
  FirstStamp hook;
  CRecvChannel channel;
  bool ok = false;
};

TEST(AudioMixerJitterCheck, RunsOnTheFirstTickAndThenEveryTenSeconds) {
  SimClock clock{1'700'000'000'000};
  ScopedEngineClock scoped{&clock};
  std::vector<std::vector<uint8_t>> frames;
  const auto clip = splitAdts(readFile("media/a24.aac"));
  while (frames.size() < 420) frames.insert(frames.end(), clip.begin(), clip.end());
  PacketiseOptions o;
  o.payloadType = 97;
  o.baseTs = 100000;
  std::vector<std::unique_ptr<Speaker>> speakers;
  CAudioMixer mixer;
  mixer.OpenDevice();
  for (unsigned ssrc : {11u, 12u}) {
    speakers.push_back(std::make_unique<Speaker>(ssrc));
    ASSERT_TRUE(speakers.back()->ok);
    ASSERT_TRUE(mixer.AddRecvChannel(&speakers.back()->channel));
  }
  std::vector<std::vector<WirePacket>> streams;
  for (unsigned ssrc : {11u, 12u}) {
    o.ssrc = ssrc;
    streams.push_back(packetiseAudio(frames, o));
  }
  auto insert = [&](size_t from, size_t to) {
    for (size_t s = 0; s < 2; ++s) {
      for (size_t i = from; i < to; ++i) {
        const auto& p = streams[s][i];
        CRtpDataFrame f(reinterpret_cast<const char*>(p.bytes.data()), static_cast<int>(p.bytes.size()),
                        static_cast<int>(p.bytes.size()));
        speakers[s]->channel.InsertRtpFrame(&f);
      }
    }
  };
  auto frameOf = [&](uint32_t stamp) {
    for (const auto& p : streams[0]) {
      if (p.ts == stamp) return p.frame;
    }
    return -1;
  };

  // Tick k runs at k × 20 ms: checks at ticks 0 and 501 (10.02 s). Ten frames to start
  // with; at 5 s a backlog of 400 frames (17 s), of which each tick takes one while the
  // play state is off. Speaker 0 plays from 10.00 s, before the second check: its backlog
  // is still there. Speaker 1 plays from 10.04 s, after it: the backlog is gone, and what
  // is left plays when its time comes.
  constexpr int kTicks = 1300;
  insert(0, 10);
  for (int k = 0; k < kTicks; ++k) {
    clock.Advance(k == 0 ? 0 : kTickMs);
    if (k == 250) insert(10, 410);
    if (k == 500) speakers[0]->channel.SetPlayState(true);
    if (k == 502) speakers[1]->channel.SetPlayState(true);
    mixer.ReadAndMixSound();
  }
  ASSERT_EQ(mixer.TickCount(), static_cast<uint32_t>(kTicks));
  ASSERT_TRUE(speakers[0]->hook.seen);
  ASSERT_TRUE(speakers[1]->hook.seen);
  const int beforeCheck = frameOf(speakers[0]->hook.first);
  const int afterCheck = frameOf(speakers[1]->hook.first);
  // 250 ticks since 5 s took frames 10 to 259.
  EXPECT_GE(beforeCheck, 255);
  EXPECT_LE(beforeCheck, 265);
  EXPECT_GE(afterCheck, 400) << "the backlog was not thrown away at 10.02 s";
  mixer.CloseDevice();
}

}  // namespace
