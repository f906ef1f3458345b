/*
 * Checks conversion between UTF-8 and GB18030 in both directions, against fixed bytes, against the
 * system's iconv tool and with malformed input. Bytes are written and compared as hex, which keeps
 * failures readable. A failed conversion yields no value at all, which is distinct from an empty
 * text.
 */
#include "foundation/GB18030.h"

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

namespace {

using testsupport::fromHex;
using testsupport::toHex;

std::string Bytes(const std::string& hex) {
  const auto v = fromHex(hex);
  return std::string(v.begin(), v.end());
}

TEST(GB18030Test, KnownBytesBothWays) {
  struct Case {
    const char* utf8;
    const char* gb18030;
  };
  const Case cases[] = {
      {"温馨提示", "cec2dcb0cce1cabe"},
      {"\xF0\x9F\x98\x80", "9439fc36"},  // U+1F600, a four-byte sequence
      {"宋体", "cbcecce5"},
      {"神秘人", "c9f1c3d8c8cb"},
      {"abc 123", "61626320313233"},
      {"", ""},
  };
  for (const auto& c : cases) {
    const auto gb = UTF8ToGB18030(c.utf8);
    ASSERT_TRUE(gb.has_value()) << c.utf8;
    EXPECT_EQ(toHex(gb->data(), gb->size()), c.gb18030) << c.utf8;
    // Wrapping the expected text in an optional makes the empty case demand an empty string, not a
    // missing value.
    EXPECT_EQ(GB18030ToUTF8(Bytes(c.gb18030)), std::optional<std::string>(c.utf8)) << c.utf8;
  }
}

TEST(GB18030Test, MatchesTheIconvTool) {
  const std::string text = "房间密码不正确,本房间不允许游客进入! ½ é € ㈠ 𠀀 😀 ordinary ASCII";
  // Needs an iconv program that the test can start; without a zero exit code there is nothing to
  // compare with.
  const auto tool = testsupport::runProcess({"iconv", "-f", "UTF-8", "-t", "GB18030"}, text);
  ASSERT_EQ(tool.exitCode, 0);
  const auto ours = UTF8ToGB18030(text);
  ASSERT_TRUE(ours.has_value());
  EXPECT_EQ(toHex(ours->data(), ours->size()), toHex(tool.out.data(), tool.out.size()));
  EXPECT_EQ(GB18030ToUTF8(tool.out), text);
}

TEST(GB18030Test, InvalidSequencesGiveNoText) {
  const char* const badGb[] = {
      "ce",      // lead byte cut off
      "cec2dc",  // second character cut off
      "9439fc",  // four-byte sequence cut off
      "ff41",    // 0xFF is never a lead byte
      "8130",    // four-byte form missing its second half
  };
  // One bad sequence voids the whole result: cec2dc starts with a complete character, yet no
  // partial text comes back.
  for (const char* hex : badGb) EXPECT_FALSE(GB18030ToUTF8(Bytes(hex)).has_value()) << hex;

  const char* const badUtf8[] = {"c3", "e4b8", "ff", "eda080" /* a lone surrogate */, "c0af" /* overlong */};
  for (const char* hex : badUtf8) EXPECT_FALSE(UTF8ToGB18030(Bytes(hex)).has_value()) << hex;
}

TEST(GB18030Test, LongTextsConvertWhole) {
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "温a";
  const auto gb = UTF8ToGB18030(text);
  ASSERT_TRUE(gb.has_value());
  // Each repeat takes two bytes for the Chinese character and one for the letter, so 3000 repeats
  // give 9000 bytes.
  EXPECT_EQ(gb->size(), 3000u * 3);
  EXPECT_EQ(GB18030ToUTF8(*gb), text);
}

}  // namespace
