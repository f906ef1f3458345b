/*
 * Checks the text helpers of a session: stripping markup, cutting text to a byte limit in GB18030,
 * and reading numbers leniently.
 */
#include "signalling/SessionText.h"

#include <gtest/gtest.h>

#include "foundation/GB18030.h"

namespace {

// Removal repeats while a '<' stands before a '>'. "<a>x<b" loses "<a>", then stops because no '>'
// is left; "a>b<c" is untouched because its '>' comes first.
TEST(SessionText, RemovesMarkupOnlyWhileAnOpeningComesFirst) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"<font color=red>房间密码不正确</font>", "房间密码不正确"},
      {"房间已满<br>", "房间已满"},
      {"a>b<c", "a>b<c"},
      {"<a>x<b", "x<b"},
      {"plain", "plain"},
      {"<>", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(session_text::removeMarkup(c.in), c.out) << c.in;
}

TEST(SessionText, CutsWireTextAtACharacterBoundary) {
  // "一" is two GB18030 bytes, "😀" four; a cut never splits one.
  struct Case {
    std::string text;
    size_t max;
    std::string expected;
  } cases[] = {
      {"abc", 2, "ab"}, {"一二三", 5, "一二"}, {"一二三", 6, "一二三"}, {"a😀", 4, "a"}, {"a😀", 5, "a😀"},
  };
  // The limit counts encoded bytes: "一二三" at 5 keeps two characters (4 bytes), since the third
  // would need 6.
  for (const auto& c : cases) {
    EXPECT_EQ(session_text::toWire(c.text, c.max), UTF8ToGB18030(c.expected).value()) << c.text << " " << c.max;
  }
}

TEST(SessionText, ReadsNumbersAsTheClientDoes) {
  EXPECT_EQ(session_text::intValue(" 8016"), 8016);
  EXPECT_EQ(session_text::intValue("12a"), 12);
  EXPECT_EQ(session_text::intValue(""), 0);
  // Values beyond int are clamped to its nearest limit and do not wrap.
  EXPECT_EQ(session_text::intValue("99999999999"), 2147483647);
  EXPECT_EQ(session_text::intValue("-99999999999"), -2147483647 - 1);
  EXPECT_EQ(session_text::longLongValue("4000000000"), 4000000000LL);
}

}  // namespace
