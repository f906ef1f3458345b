/*
 * Checks how the assembler turns ring slots into frames, comparing each read's result and the
 * running loss count with worked sequences. Packets are built as datagrams, put into the ring and
 * read back until nothing is left. In the video tables a positive profile on a frame's first
 * packet is its packet count, 0 marks a continuation, and no extension means a frame of one
 * packet.
 */
#include "media/RtpFrameAssembler.h"

#include <gtest/gtest.h>

#include "MediaClips.h"

using mediatest::makeDatagram;

namespace {

// A packet description: sequence number, extension profile (kNoX: no extension), marker,
// payload byte.
constexpr int kNoX = 1 << 20;
// The numbers are plain ints so that kNoX, outside the 16-bit range, cannot be mistaken for a
// profile, negative ones included.
struct P {
  int seq;
  int profile;
  bool marker;
  uint8_t byte;
};

class Fixture {
 public:
  explicit Fixture(bool video) : assembler(video), out(4096) { ring.Allocate(64); }

  void put(const std::vector<P>& packets) {
    for (const auto& p : packets) {
      auto bytes = makeDatagram(
          96, p.marker, static_cast<uint16_t>(p.seq), 5000, 9,
          p.profile == kNoX ? std::nullopt : std::optional<int16_t>(static_cast<int16_t>(p.profile)), {p.byte, p.byte});
      CRtpDataFrame f(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                      static_cast<int>(bytes.size()));
      bool wasEmpty = false;
      int discarded = 0;
      // The last sequence read lets packets put after a drain be placed relative to what was
      // consumed. The outcome is ignored, so a refused packet shows up only in the reads.
      ring.Put(f, assembler.lastSequence, wasEmpty, discarded);
    }
  }
  // Reads until nothing is left; each entry: result and the payload bytes of a frame.
  std::vector<std::pair<int, std::string>> drain() {
    std::vector<std::pair<int, std::string>> out_;
    // The bound turns a read that never reaches kNothing into a failed comparison instead of a
    // hang.
    for (int guard = 0; guard < 100; ++guard) {
      unsigned length = 0;
      const int r = assembler.ReadRtpFrame(ring, out, length, lost);
      if (r == RtpFrameAssembler::kNothing) break;
      std::string payload;
      if (r == RtpFrameAssembler::kFrame) {
        // Each packet carries its byte twice, so taking every second byte gives one digit per
        // packet: 1,1,2,2,3,3 becomes "123". Test bytes must stay within 0 to 9.
        for (unsigned i = 0; i < length; i += 2) payload += static_cast<char>('0' + out.GetPayload()[i]);
      }
      out_.emplace_back(r, payload);
    }
    return out_;
  }

  RtpPacketRing ring;
  RtpFrameAssembler assembler;
  CRtpDataFrame out;
  int lost = 0;
};

using R = std::vector<std::pair<int, std::string>>;
constexpr int F = RtpFrameAssembler::kFrame;
constexpr int L = RtpFrameAssembler::kLost;

}  // namespace

TEST(RtpFrameAssembler, VideoFramesTable) {
  struct Case {
    const char* name;
    std::vector<P> packets;
    R reads;
    // Not the number of kLost reads: in the last case slot 11 adds 1, while packet 12, rejected
    // for the sequence break, gives a second kLost and adds nothing.
    int lost;
  };
  const std::vector<Case> cases = {
      {"three-packet frame then a single packet",
       {{10, 3, true, 1}, {11, 0, true, 2}, {12, 0, true, 3}, {13, kNoX, false, 4}},
       {{F, "123"}, {F, "4"}},
       0},
      {"middle packet missing: the frame is lost, the next survives",
       {{10, 3, false, 1}, {12, 0, false, 3}, {13, kNoX, false, 4}},
       {{L, ""}, {F, "4"}},
       1},
      {"continuation whose head is gone is discarded",
       {{10, 0, false, 1}, {11, 0, false, 2}, {12, kNoX, false, 3}},
       {{L, ""}, {F, "3"}},
       2},
      {"negative count is malformed and does not stall the channel",
       {{10, -4, false, 1}, {11, 2, false, 2}, {12, 0, false, 3}},
       {{L, ""}, {F, "23"}},
       1},
      {"count beyond the frame stops at the next frame head",
       {{10, 30000, false, 1}, {11, 0, false, 2}, {12, 2, false, 3}, {13, 0, false, 4}},
       {{L, ""}, {F, "34"}},
       0},
      {"missing head slots are skipped over the whole span; a key frame resumes",
       {{10, kNoX, false, 1}, {11, kNoX, false, 2}, {15, kNoX, true, 5}},
       {{F, "1"}, {F, "2"}, {L, ""}, {F, "5"}},
       3},
      {"after a gap the next frame without M breaks the sequence and is lost",
       {{10, kNoX, false, 1}, {12, kNoX, false, 3}, {13, kNoX, true, 4}},
       {{F, "1"}, {L, ""}, {L, ""}, {F, "4"}},
       1},
  };
  for (const auto& c : cases) {
    Fixture fx(true);
    fx.put(c.packets);
    EXPECT_EQ(fx.drain(), c.reads) << c.name;
    EXPECT_EQ(fx.lost, c.lost) << c.name;
  }
}

TEST(RtpFrameAssembler, AudioSkipsAtMostTwoMissingSlotsPerRead) {
  Fixture fx(false);
  // Slots 11 to 14 are missing. One read skips 11 and 12, the next 13 and 14, so draining counts 2
  // + 2 = 4.
  fx.put({{10, kNoX, false, 1}, {15, kNoX, false, 6}});
  fx.drain();
  EXPECT_EQ(fx.lost, 4);
  Fixture step(false);
  step.put({{10, kNoX, false, 1}, {15, kNoX, false, 6}});
  unsigned length = 0;
  EXPECT_EQ(step.assembler.ReadRtpFrame(step.ring, step.out, length, step.lost), F);
  EXPECT_EQ(step.assembler.ReadRtpFrame(step.ring, step.out, length, step.lost), L);
  EXPECT_EQ(step.lost, 2);
  EXPECT_EQ(step.assembler.lastSequence, 12);
}

TEST(RtpFrameAssembler, VideoSequenceBreakWithoutMarkerIsAnError) {
  Fixture fx(true);
  fx.put({{10, kNoX, false, 1}});
  EXPECT_EQ(fx.drain(), (R{{F, "1"}}));
  // The ring ran dry after 10; 12 arrives (11 never came and is too old to leave a gap for
  // once 12 is read alone): without M the continuity break loses the frame, with M it passes.
  Fixture fy(true);
  fy.put({{10, kNoX, false, 1}, {11, kNoX, false, 2}});
  fy.drain();
  // Packet 12 directly follows 11 in the ring, so no gap is involved and only this field can cause
  // the break.
  fy.assembler.lastVideoSequence = 5;  // as if frames were lost in between
  fy.put({{12, kNoX, false, 3}, {13, kNoX, true, 4}});
  EXPECT_EQ(fy.drain(), (R{{L, ""}, {F, "4"}}));
}

TEST(RtpFrameAssembler, FrameLargerThanTheWorkingFrameIsLost) {
  Fixture fx(true);
  CRtpDataFrame small(2);  // room for the 16-byte header and one share of two bytes
  fx.put({{10, 2, false, 1}, {11, 0, false, 2}});
  unsigned length = 0;
  EXPECT_EQ(fx.assembler.ReadRtpFrame(fx.ring, small, length, fx.lost), L);
  // Both packets are consumed by the failed read, so an oversized frame cannot block those behind
  // it.
  EXPECT_TRUE(fx.ring.Empty());
}
