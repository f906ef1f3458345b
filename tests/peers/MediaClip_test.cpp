/*
 * Builds small H.264 and ADTS clips in memory and checks how they are cut into packets. The video
 * helper appends units to one byte stream, the packetiser turns the whole stream into a packet
 * list, and ControlCodec reads the video headers back. Sizes, sequence numbers, timestamps and
 * send times are compared with values worked out by hand.
 */
#include "peers/media/MediaClip.h"

#include <gtest/gtest.h>

#include "peers/media/ControlCodec.h"

namespace {

using peers::ControlCodec;
using peers::MediaClip;

// Appends size + 4 bytes: a start code, then a unit whose size counts header and firstByte. size
// must be at least 2, or size - 2 wraps. 0x80 codes first_mb 0, 0x40 codes 1.
void Nal(std::vector<uint8_t>& s, uint8_t header, size_t size, uint8_t firstByte = 0x80) {
  s.insert(s.end(), {0, 0, 0, 1, header, firstByte});
  s.insert(s.end(), size - 2, 0x11);
}

TEST(MediaClip, VideoFramesSplitIntoSharesWithCountAndKeyMark) {
  std::vector<uint8_t> s;
  Nal(s, 0x67, 10);         // SPS opens frame 0
  Nal(s, 0x68, 4);          // PPS
  Nal(s, 0x65, 2300);       // IDR slice
  Nal(s, 0x41, 500);        // P slice, first_mb 0: frame 1
  Nal(s, 0x41, 100, 0x40);  // second slice of frame 1 (first_mb not 0)
  peers::ClipPacketOptions o;
  o.ssrc = 0x11223344;
  o.firstSeq = 65534;
  o.baseTs = 0xFFFFFFF0u;
  const auto packets = MediaClip::PacketiseVideo(s, o);
  ASSERT_EQ(packets.size(), 4u);
  // The first share carries the frame's share count, the others 0.
  const int profiles[] = {3, 0, 0};
  size_t frame0 = 0;
  for (int i = 0; i < 3; ++i) {
    auto h = ControlCodec::ReadHeader(packets[i].bytes.data(), packets[i].bytes.size());
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->extension);
    EXPECT_EQ(h->profile, profiles[i]);
    EXPECT_TRUE(packets[i].bytes[1] & 0x80);
    EXPECT_EQ(h->ssrc, 0x11223344u);
    EXPECT_EQ(h->ts, 0xFFFFFFF0u);
    frame0 += packets[i].bytes.size() - static_cast<size_t>(h->size);
  }
  EXPECT_EQ(frame0, 14u + 8u + 2304u);
  EXPECT_EQ(packets[0].seq, 65534);
  EXPECT_EQ(packets[2].sendAtMs, 0u);  // a frame's shares leave together
  // The 16-bit number wraps: 65534, 65535, 0.
  EXPECT_EQ(packets[2].seq, 0);
  auto h = ControlCodec::ReadHeader(packets[3].bytes.data(), packets[3].bytes.size());
  EXPECT_FALSE(h->extension);
  EXPECT_FALSE(packets[3].bytes[1] & 0x80);
  EXPECT_EQ(h->ts, 0xFFFFFFF0u + 40);  // wraps
  EXPECT_EQ(packets[3].bytes.size() - 12, 504u + 104u);
  EXPECT_EQ(packets[3].sendAtMs, 40u);
}

TEST(MediaClip, AudioOneRawFramePerPacket) {
  std::vector<uint8_t> adts;
  for (int f = 0; f < 3; ++f) {
    // The length counts the 7-byte header: 17 gives the bytes 2 and 0x3F.
    const size_t len = 7 + 10 + f;
    adts.insert(adts.end(), {0xFF, 0xF1, 0x58, 0x40, static_cast<uint8_t>(len >> 3),
                             static_cast<uint8_t>(((len & 7) << 5) | 0x1F), 0xFC});
    adts.insert(adts.end(), 10 + f, static_cast<uint8_t>(f));
  }
  adts.insert(adts.end(), {0xFF, 0xF1, 0x58});  // a cut header ends the clip
  peers::ClipPacketOptions o;
  o.baseTs = 100;
  const auto packets = MediaClip::PacketiseAudio(adts, o);
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[2].bytes.size(), 12u + 12u);
  EXPECT_EQ(packets[2].bytes.back(), 2);
  EXPECT_EQ(packets[1].ts, 142u);  // 1024 samples at 24 kHz
  // 2048 / 24 is 85.3 ms; adding a rounded 42 twice would give 184.
  EXPECT_EQ(packets[2].ts, 185u);
}

}  // namespace
