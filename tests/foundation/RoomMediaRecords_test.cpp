/*
 * Checks the byte layout of the media records sent between peers, by storing records and measuring
 * them and by unpacking bodies built by hand. The hand-built bodies number their bytes, so a value
 * read from the wrong offset shows up as a wrong number.
 */
#include "foundation/RoomMediaRecords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

std::string hexOf(const char* p, int n) { return testsupport::toHex(p, static_cast<size_t>(n)); }

TEST(RoomMediaRecords, AudioConfigurationIsThirteenBytes) {
  STRU_AUDIO_CONFIG_INFO a;
  a.codecType = 1;
  a.sampleRate = 48000;
  a.channels = 2;
  a.bitsPerSample = 16;
  a.bandwidth = 64;
  a.perPacketTime = 20;
  char buf[32];
  CStdSerialize s(buf, sizeof(buf), CStdSerialize::STORE);
  ASSERT_TRUE(a.Serialize(s));
  // Fields are packed without gaps, low byte first: one byte for the codec, four for the rate
  // (48000 = 0xBB80, stored as 80 BB 00 00), then two for each of the other four.
  const auto golden = testsupport::fromHex("0180BB00000200100040001400");
  EXPECT_EQ(hexOf(buf, s.GetDataLen()), testsupport::toHex(golden.data(), golden.size()));
}

// A 1009 body: id, leading value, the audio configuration, the count, then
// `videos` ten-byte configurations numbered 1, 2, ... and `tail` bytes.
std::vector<char> mediaConfigBody(uint8_t count, int videos, const std::string& tail) {
  // F1 03 is 1009 with the low byte first.
  std::vector<char> b = {'\xF1', '\x03', 0, 0, 0, 0};
  for (int i = 0; i < 13; ++i) b.push_back(static_cast<char>(i + 1));
  b.push_back(static_cast<char>(count));
  for (int v = 0; v < videos; ++v) {
    for (int i = 0; i < 10; ++i) b.push_back(static_cast<char>(0x10 * (v + 1) + i));
  }
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

struct MediaCase {
  const char* what;
  uint8_t count;
  int videos;
  std::string tail;
  bool ok;
  // The number of configurations kept, which may be less than the number announced. It is checked
  // even when unpacking fails, unlike the options.
  int heldCount;
  int optionA, optionB;
};

TEST(RoomMediaRecords, MediaConfigurationCounts) {
  // At most five configurations are kept. The two option bytes count only as a pair; with one or
  // none left, the defaults 0 and 3 stand and unpacking still succeeds. In the last case the
  // second configuration has 2 of its 10 bytes, so unpacking fails although the count is already
  // set.
  const std::vector<MediaCase> cases = {
      {"three, no options", 3, 3, "", true, 3, 0, 3},
      {"three with options", 3, 3, "\x07\x09", true, 3, 7, 9},
      {"none, options present", 0, 0, "\x05\x06", true, 0, 5, 6},
      {"one option byte only", 1, 1, "\x05", true, 1, 0, 3},
      // Surplus configurations are not skipped: the options come from the sixth.
      {"seven announced", 7, 7, "", true, 5, 0x60, 0x61},
      {"a configuration cut short", 2, 1, "\x01\x02", false, 2, 0, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto body = mediaConfigBody(c.count, c.videos, c.tail);
    STRU_CL_CAS_MEDIA_CONFIG_ID r;
    EXPECT_EQ(r.UnPack(body.data(), static_cast<int>(body.size())), c.ok);
    EXPECT_EQ(r.videoCount, c.heldCount);
    EXPECT_EQ(r.audio.codecType, 1);
    // The last two of the thirteen audio bytes are 0C 0D, read low byte first.
    EXPECT_EQ(r.audio.perPacketTime, 0x0D0C);
    if (c.ok) {
      EXPECT_EQ(r.optionA, c.optionA);
      EXPECT_EQ(r.optionB, c.optionB);
      for (int i = 0; i < c.heldCount; ++i) EXPECT_EQ(r.videos[i].codecType, 0x10 * (i + 1));
    }
  }
}

TEST(RoomMediaRecords, MicStateAndServerAddressSizes) {
  char buf[64];
  STRU_MIC_STATE_INFO m;
  CStdSerialize s1(buf, sizeof(buf), CStdSerialize::STORE);
  ASSERT_TRUE(m.Serialize(s1));
  EXPECT_EQ(s1.GetDataLen(), 32);
  STRU_SVR_ADDR_INFO a;
  std::memcpy(a.address, "10.0.0.1", 8);
  CStdSerialize s2(buf, sizeof(buf), CStdSerialize::STORE);
  ASSERT_TRUE(a.Serialize(s2));
  // Twelve fixed bytes plus the eight characters of the address: only the used part of the text is
  // written.
  EXPECT_EQ(s2.GetDataLen(), 12 + 8);
  STRU_VIDEO_CONFIG_INFO v;
  CStdSerialize s3(buf, sizeof(buf), CStdSerialize::STORE);
  ASSERT_TRUE(v.Serialize(s3));
  EXPECT_EQ(s3.GetDataLen(), 10);
}

}  // namespace
