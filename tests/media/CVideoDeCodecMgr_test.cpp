/*
 * Feeds units of a recorded H.264 clip, wrapped as assembled RTP frames, to the video decoder
 * manager and checks when pictures come out. The manager gives none until a key frame arrives, and
 * a reported loss puts it back into that waiting state. The other tests cover the reported output
 * length and the settings that CreateCodec accepts, rejects or replaces.
 */
#include "media/CVideoDeCodecMgr.h"

#include <gtest/gtest.h>

#include "ChannelConfigs.h"
#include "MediaClips.h"
#include "media/CH264Codec.h"
#include "media/CRtpDataFrame.h"
#include "media/QVMovieFrame.h"

using namespace mediatest;

namespace {

// One access unit as an assembled frame: a single packet carrying the whole unit.
struct Assembled {
  // Declared before the frame built on it, so the buffer is destroyed after the frame.
  std::vector<uint8_t> bytes;
  std::unique_ptr<CRtpDataFrame> frame;
  int payload = 0;
  Assembled(const AccessUnit& au, uint32_t ts, bool mark) {
    bytes = makeDatagram(96, mark, 1, ts, 3, std::nullopt, au.bytes);
    frame = std::make_unique<CRtpDataFrame>(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()),
                                            static_cast<int>(bytes.size()));
    payload = static_cast<int>(au.bytes.size());
  }
};

// Decodes frame i of the clip with the given M bit; true when a picture came out.
bool decode(CVideoDeCodecMgr& mgr, const std::vector<AccessUnit>& units, size_t i, bool mark,
            unsigned* outLength = nullptr) {
  // Timestamps rise by 40 per unit, so unit 10 carries 1400, and the picture must come out with
  // the same value.
  Assembled a(units[i], 1000u + static_cast<uint32_t>(i) * 40u, mark);
  QVMovieFrame* out = nullptr;
  // A marker that shows whether the decoder wrote a length at all.
  unsigned length = 99999;
  const bool ok = mgr.DeCodecRtpData(*a.frame, a.payload, out, length);
  if (out) {
    EXPECT_EQ(static_cast<uint32_t>(out->timeStamp), 1000u + i * 40u);
    out->release();
  }
  if (outLength) *outLength = length;
  return ok;
}

}  // namespace

TEST(CVideoDeCodecMgr, NothingIsDecodedBeforeAKeyFrameNorAfterALossUntilTheNext) {
  const auto units = splitAccessUnits(readFile("media/v320.h264"));
  CVideoDeCodecMgr mgr;
  CChannelConfig c = videoConfig(320, 240);
  ASSERT_TRUE(mgr.CreateCodec(1, &c));
  EXPECT_FALSE(decode(mgr, units, 1, false)) << "no key frame seen yet";
  EXPECT_FALSE(mgr.KeyFrameSeen());
  EXPECT_TRUE(decode(mgr, units, 0, true));
  EXPECT_TRUE(decode(mgr, units, 1, false));
  QVMovieFrame* none = nullptr;
  unsigned length = 0;
  // Reporting a loss yields no picture, and from here on units are refused until unit 10, the next
  // key frame.
  EXPECT_FALSE(mgr.DealPackLosted(none, length));
  EXPECT_FALSE(decode(mgr, units, 3, false)) << "waiting for the next key frame";
  EXPECT_TRUE(decode(mgr, units, 10, true));
  EXPECT_TRUE(decode(mgr, units, 11, false));
}

TEST(CVideoDeCodecMgr, OutLengthFollowsTheConfiguredSize) {
  const auto units = splitAccessUnits(readFile("media/v320.h264"));
  struct Case {
    int16_t w, h;
    unsigned length;
  };
  // The clip is 320 x 240. A configured height of 180 differs from it and gives 320 x 180 x 3 =
  // 172800; with the matching size the length is not written and the marker stays.
  for (const Case& k : std::vector<Case>{{320, 180, 172800u}, {320, 240, 99999u}}) {
    CVideoDeCodecMgr mgr;
    CChannelConfig c = videoConfig(k.w, k.h);
    ASSERT_TRUE(mgr.CreateCodec(1, &c));
    unsigned length = 0;
    ASSERT_TRUE(decode(mgr, units, 0, true, &length));
    EXPECT_EQ(length, k.length) << k.w << "x" << k.h;
  }
}

TEST(CVideoDeCodecMgr, CreationChecksCodecColourSpaceAndSize) {
  CVideoDeCodecMgr a;
  CChannelConfig wrongCodec = videoConfig(320, 240);
  wrongCodec.codecId = 7;
  EXPECT_FALSE(a.CreateCodec(1, &wrongCodec));
  CVideoDeCodecMgr b;
  CChannelConfig wrongSpace = videoConfig(320, 240);
  wrongSpace.colorSpace = 12;
  EXPECT_FALSE(b.CreateCodec(1, &wrongSpace));
  CVideoDeCodecMgr c;
  CChannelConfig tiny = videoConfig(8, 240);
  // An unusable size does not fail creation as a wrong codec or colour space does: width 8 is
  // replaced by 320.
  ASSERT_TRUE(c.CreateCodec(1, &tiny));
  EXPECT_EQ(c.GetDeviceConfig()->width, 320) << "out-of-range sizes fall back to 320 x 240";
  EXPECT_EQ(c.GetDeviceConfig()->height, 240);
}
