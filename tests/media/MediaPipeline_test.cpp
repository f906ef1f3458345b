// The clips' packets go through the whole receive path: stack, channels, render device
// threads on a simulated clock, decoders and media hooks. The decoded pictures are compared
// with ffmpeg's own decode of the same stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <set>

#include "ChannelConfigs.h"
#include "MediaClips.h"
#include "StackRig.h"
#include "media/AACDec.h"
#include "media/IMediaProcess.h"
#include "media/QVMovieFrame.h"

using namespace mediatest;

namespace {

// Feeds packetised H.264 and AAC clips through the receive stack on a simulated clock and checks
// what the media hooks deliver. run() turns an Impairment into a timed packet schedule, inserts
// the packets millisecond by millisecond and returns an Outcome with the decoded data, loss
// reports and channel counters. Sink collects the decoded data under a mutex, keyed by time stamp,
// so a result can be matched to its source frame however the packets arrived. The tests then
// compare the Outcome with reference decodes and with the packets deliberately left out or
// repeated.
constexpr long long kSpeaker = 42;
constexpr unsigned kAudioSsrc = 1000;
constexpr unsigned kVideoSsrc = 2000;
constexpr uint32_t kBase = 0xFFFFF000u;  // time stamps wrap past 2^32 during the clip

struct Sink : IMediaProcess {
  // Device 1 carries pictures and any other value is taken as sound. A frame delivered twice
  // overwrites its map entry, but a picture still adds a second entry to videoOrder.
  void OnReadMediaData(long long, unsigned char device, const QVMovieFrame* frame, unsigned, int, unsigned*) override {
    std::lock_guard<std::mutex> lock(mutex);
    const auto stamp = static_cast<uint32_t>(frame->timeStamp);
    if (device == 1) {
      const auto* yuv = static_cast<const QVVideoFrameYUV*>(frame);
      std::vector<uint8_t> packed;
      // The planes are appended whole, in the order Y, B, R, so the hash matches the reference
      // only if that order holds and the rows carry no padding.
      for (const CQVDataBuf* plane : {yuv->luma, yuv->chromaB, yuv->chromaR}) {
        packed.insert(packed.end(), plane->GetBuffer(), plane->GetBuffer() + plane->GetLength());
      }
      video[stamp] = md5Hex(packed);
      videoOrder.push_back(stamp);
    } else {
      const auto* pcm = static_cast<const QVAudioFrame*>(frame);
      const auto* f = reinterpret_cast<const float*>(pcm->data->GetBuffer());
      audio[stamp].assign(f, f + pcm->data->GetLength() / 4);
    }
  }
  std::mutex mutex;
  std::map<uint32_t, std::string> video;
  std::vector<uint32_t> videoOrder;
  std::map<uint32_t, std::vector<float>> audio;
};

struct Scheduled {
  int64_t at;  // ms after the start
  // Points into the static packet vectors, which outlive every run.
  const WirePacket* packet;
};

struct Impairment {
  const char* name;
  std::set<uint16_t> dropVideo;  // sequence numbers
  std::set<uint16_t> dropAudio;
  // Counted on the packet's index in the full clip, dropped ones included: with 7, packets 3, 10,
  // 17 and so on are late. 0 turns it off.
  int delayEvery = 0;      // every n-th packet arrives 30 ms late
  int duplicateEvery = 0;  // every n-th packet arrives twice, 15 ms apart
};

struct Outcome {
  std::map<uint32_t, std::string> video;
  std::vector<uint32_t> videoOrder;
  std::map<uint32_t, std::vector<float>> audio;
  // Sets, because the same missing number may be reported by several of the periodic checks.
  std::set<uint16_t> reportedVideo, reportedAudio;
  int stats[2][4] = {};  // per device: received, dropped, requested, lost
  // Counts every insertion, so a duplicated packet adds two here and one to duplicates.
  int sent[2] = {};
  int duplicates[2] = {};
};

const std::vector<WirePacket>& videoPackets() {
  static const auto p = [] {
    PacketiseOptions o;
    o.ssrc = kVideoSsrc;
    o.firstSeq = 65500;  // sequence numbers wrap too
    o.baseTs = kBase;
    o.payloadType = 96;
    o.maxChunk = 500;
    return packetiseVideo(splitAccessUnits(readFile("media/v320.h264")), o);
  }();
  return p;
}

const std::vector<std::vector<uint8_t>>& aacFrames() {
  static const auto f = splitAdts(readFile("media/a24.aac"));
  return f;
}

const std::vector<WirePacket>& audioPackets() {
  static const auto p = [] {
    PacketiseOptions o;
    o.ssrc = kAudioSsrc;
    // Packet 20 therefore has number 320, which the loss test relies on when it drops 320 and 321.
    o.firstSeq = 300;
    o.baseTs = kBase;
    o.payloadType = 97;
    return packetiseAudio(aacFrames(), o);
  }();
  return p;
}

Outcome run(const Impairment& imp) {
  Outcome out;
  // Declared before the rig so that it is destroyed after it: the channels hold a pointer to this
  // hook.
  Sink sink;
  StackRig rig;
  EXPECT_TRUE(rig.opened);
  IRtpStackV2& s = *rig.stack;
  EXPECT_EQ(s.AddEndpoint(kSpeaker), 1);
  CChannelConfig a = audioConfig(600, 1200);
  a.mediaHook = &sink;
  CChannelConfig v = videoConfig(320, 240, 600, 1200);
  v.mediaHook = &sink;
  EXPECT_EQ(s.CreateRecvChannel(kSpeaker, 0, kAudioSsrc, &a), 1);
  EXPECT_EQ(s.CreateRecvChannel(kSpeaker, 1, kVideoSsrc, &v), 1);

  std::vector<Scheduled> schedule;
  auto plan = [&](const std::vector<WirePacket>& packets, const std::set<uint16_t>& drop, int device) {
    for (size_t i = 0; i < packets.size(); ++i) {
      const WirePacket& p = packets[i];
      if (drop.count(p.seq)) continue;
      // The unsigned subtraction is modulo 2^32, so the offset comes out right on either side of
      // the wrap. Stamps count as milliseconds: picture 30 is due at 30 * 40 = 1200.
      int64_t at = static_cast<int32_t>(p.ts - kBase);
      // 30 ms is less than the 40 ms between pictures, so a late video packet is overtaken by the
      // rest of its own picture but not by the next one.
      if (imp.delayEvery && i % static_cast<size_t>(imp.delayEvery) == 3) at += 30;
      schedule.push_back({at, &p});
      ++out.sent[device];
      if (imp.duplicateEvery && i % static_cast<size_t>(imp.duplicateEvery) == 2) {
        schedule.push_back({at + 15, &p});
        ++out.sent[device];
        ++out.duplicates[device];
      }
    }
  };
  plan(videoPackets(), imp.dropVideo, 1);
  plan(audioPackets(), imp.dropAudio, 0);
  // Stability matters: the packets of one picture share a time, and an unstable sort could shuffle
  // them even in the "in order" case.
  std::stable_sort(schedule.begin(), schedule.end(), [](auto& x, auto& y) { return x.at < y.at; });

  size_t next = 0;
  unsigned short seqs[128], ages[128];
  // Each step inserts what is due, then checks for losses, then moves the clock. A packet
  // scheduled at 6000 or later would be counted as sent but never inserted, so a longer clip needs
  // a longer loop.
  for (int64_t t = 0; t < 6000; ++t) {
    for (; next < schedule.size() && schedule[next].at <= t; ++next) {
      const auto& bytes = schedule[next].packet->bytes;
      s.InsertRtpFrame(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()));
    }
    if (t % 25 == 0) {  // the session thread's loss check
      int n = s.CheckPackLost(kVideoSsrc, seqs, ages, 128, 180, 300);
      out.reportedVideo.insert(seqs, seqs + n);
      n = s.CheckPackLost(kAudioSsrc, seqs, ages, 128, 180, 300);
      out.reportedAudio.insert(seqs, seqs + n);
    }
    rig.advance(1);
  }
  for (int device = 0; device < 2; ++device) {
    int* st = out.stats[device];
    EXPECT_TRUE(s.GetChannelRecvState(device ? kVideoSsrc : kAudioSsrc, st[0], st[1], st[2], st[3]));
  }
  // The rig is still alive here, so a hook could be writing while the results are copied.
  std::lock_guard<std::mutex> lock(sink.mutex);
  out.video = sink.video;
  out.videoOrder = sink.videoOrder;
  out.audio = sink.audio;
  return out;
}

// Sequence number of the n-th packet (0-based) of a frame.
uint16_t packetOf(int frame, int n) {
  int seen = 0;
  for (const auto& p : videoPackets()) {
    // The counter moves only for packets of the wanted frame, since && skips the increment for the
    // others. A frame with n or fewer packets gives 0.
    if (p.frame == frame && seen++ == n) return p.seq;
  }
  return 0;
}

int packetCount(int frame) {
  return static_cast<int>(std::count_if(videoPackets().begin(), videoPackets().end(),
                                        [&](const WirePacket& p) { return p.frame == frame; }));
}

// The reference decode of the audio: every frame through the same decoder, in order.
std::vector<std::vector<float>> referenceAudio() { return engineFloatDecode(aacFrames()); }

void expectVideo(const Outcome& o, const std::set<int>& missingFrames) {
  const auto ref = readFrameMd5("media/v320.framemd5");
  for (int k = 0; k < static_cast<int>(ref.size()); ++k) {
    const uint32_t stamp = kBase + static_cast<uint32_t>(k) * 40u;
    auto it = o.video.find(stamp);
    if (missingFrames.count(k)) {
      EXPECT_EQ(it, o.video.end()) << "frame " << k << " depends on a lost frame";
    } else {
      // A fatal failure leaves only this helper; the calling test carries on with its other
      // checks.
      ASSERT_NE(it, o.video.end()) << "frame " << k;
      EXPECT_EQ(it->second, ref[static_cast<size_t>(k)]) << "frame " << k;
    }
  }
  // Catches pictures whose stamp belongs to no reference frame, which the loop above would not
  // notice.
  EXPECT_EQ(o.video.size(), ref.size() - missingFrames.size());
  // The signed difference orders stamps across the wrap: 0xFFFFFFF8 comes before 0x10 because the
  // difference is -24.
  EXPECT_TRUE(std::is_sorted(o.videoOrder.begin(), o.videoOrder.end(), [](uint32_t x, uint32_t y) {
    return static_cast<int32_t>(x - y) < 0;
  })) << "pictures leave in time-stamp order across the wrap";
}

}  // namespace

TEST(MediaPipeline, CleanReorderedAndDuplicatedStreamsDecodeLikeFfmpeg) {
  const auto refAudio = referenceAudio();
  for (const Impairment& imp : {Impairment{"in order", {}, {}, 0, 0}, Impairment{"reordered", {}, {}, 7, 0},
                                Impairment{"duplicated", {}, {}, 0, 5}}) {
    SCOPED_TRACE(imp.name);
    const Outcome o = run(imp);
    expectVideo(o, {});
    ASSERT_EQ(o.audio.size(), audioPackets().size());
    size_t i = 0;
    // The index is incremented before the message is built, so the number printed on failure is
    // one-based.
    for (const auto& p : audioPackets()) EXPECT_EQ(o.audio.at(p.ts), refAudio[i++]) << "audio frame " << i;
    for (int d = 0; d < 2; ++d) {
      EXPECT_EQ(o.stats[d][0], o.sent[d]) << "received, device " << d;
      EXPECT_EQ(o.stats[d][1], o.duplicates[d]) << "dropped, device " << d;
      EXPECT_EQ(o.stats[d][2], 0) << "requested, device " << d;
      EXPECT_EQ(o.stats[d][3], 0) << "lost, device " << d;
    }
    EXPECT_TRUE(o.reportedVideo.empty());
    EXPECT_TRUE(o.reportedAudio.empty());
  }
}

TEST(MediaPipeline, LostPacketsDropFramesUntilTheNextKeyFrameAndAreReported) {
  // The second packet of a P frame of two or more packets, and the second packet of the
  // key frame 30; two audio packets in a row.
  int pFrame = 11;
  while (packetCount(pFrame) < 2 || pFrame % 10 == 0) ++pFrame;
  // The damaged P frame must lie before key frame 20, where decoding is expected to recover.
  ASSERT_LT(pFrame, 20);
  Impairment imp{"holes", {packetOf(pFrame, 1), packetOf(30, 1)}, {320, 321}, 0, 0};
  const Outcome o = run(imp);

  std::set<int> missing;
  // If pFrame were 12, pictures 12 to 19 would be missing, 20 to 29 present again, and 30 to 39
  // missing because their key frame is incomplete.
  for (int k = pFrame; k < 20; ++k) missing.insert(k);
  for (int k = 30; k < 40; ++k) missing.insert(k);
  expectVideo(o, missing);

  // Equality works both ways: each hole is reported, and no packet that arrived is.
  EXPECT_EQ(o.reportedVideo, imp.dropVideo);
  EXPECT_EQ(o.reportedAudio, imp.dropAudio);
  EXPECT_EQ(o.stats[1][3], 2) << "video slots lost";
  EXPECT_EQ(o.stats[0][3], 2) << "audio slots lost";
  EXPECT_GE(o.stats[1][2], 2) << "each hole reported at least once";
  EXPECT_EQ(o.stats[1][0], o.sent[1]);

  // Audio: every frame that arrived is played; those before the gap are exact.
  const auto refAudio = referenceAudio();
  EXPECT_EQ(o.audio.size(), audioPackets().size() - 2);
  // Exact comparison stops at the gap because AAC overlaps each frame with the one before, so the
  // sound after a loss can differ from the reference.
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(o.audio.at(audioPackets()[i].ts), refAudio[i]) << i;
  EXPECT_EQ(o.audio.count(audioPackets()[20].ts), 0u);
}
