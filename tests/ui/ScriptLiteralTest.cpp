/*
 * Checks the two ways text is put into a script: as a quoted literal, whose escapes are compared
 * exactly and then read back by Python, and as a bare id, which is accepted or refused.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/ui/ScriptLiteral.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;

namespace {

struct LiteralCase {
  std::string text;
  std::string literal;
};

}  // namespace

TEST(ScriptLiteral, EscapesQuotesBackslashesEveryControlCharacterAndLineSeparators) {
  // The case with an embedded zero passes its length, 13, because construction from a plain char
  // pointer would stop at the zero. In the last but one case each of the two bytes of a cut-off
  // character becomes its own replacement character.
  const std::vector<LiteralCase> cases = {
      {"plain 中文", "\"plain 中文\""},
      {"it's \"quoted\"", "\"it's \\\"quoted\\\"\""},
      {"back\\slash", "\"back\\\\slash\""},
      {"a\nb\rc", "\"a\\u000Ab\\u000Dc\""},
      {std::string("nul\0tab\tbell\a", 13), "\"nul\\u0000tab\\u0009bell\\u0007\""},
      {"esc\x1b del\x7f", "\"esc\\u001B del\\u007F\""},
      {"c1 \xc2\x85 next-line", "\"c1 \\u0085 next-line\""},
      {"line\u2028para\u2029end", "\"line\\u2028para\\u2029end\""},
      {"</script><script>x()</script>", "\"<\\/script><script>x()<\\/script>\""},
      {"bad \xff byte", "\"bad \xef\xbf\xbd byte\""},
      {"cut \xe4\xb8", "\"cut \xef\xbf\xbd\xef\xbf\xbd\""},
      {"", "\"\""},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::quotedScriptString(c.text), c.literal) << c.text;
}

// JSON's string grammar is a subset of JavaScript's: a literal Python's JSON reader takes back
// to the same text is one a page reads the same way.
TEST(ScriptLiteral, AnIndependentReaderGetsTheTextBack) {
  std::string hostile = "'\"\\/\b\f\n\r\t\v\u2028\u2029</script>";
  // Adds all 32 control characters, zero included, so the text must travel as a sized string.
  for (int c = 0; c < 0x20; ++c) hostile.push_back(char(c));
  hostile += "\xc2\x80\xc2\x9f 表情😀";
  const std::string literal = ui::quotedScriptString(hostile);
  auto result = testsupport::runProcess(
      {KUV_PYTHON, "-c", "import json,sys; sys.stdout.buffer.write(json.loads(sys.stdin.read()).encode('utf-8'))"},
      literal);
  ASSERT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, hostile);
}

TEST(ScriptLiteral, UnquotedIdsMustBeDigits) {
  EXPECT_EQ(ui::unquotedScriptId("0"), "0");
  EXPECT_EQ(ui::unquotedScriptId("123456789012345"), "123456789012345");
  // Fifteen digits pass above and sixteen are refused here, as are an empty id and digits outside
  // ASCII.
  for (const char* bad : {"", "12a", "-1", "1e3", "1 ", "0x10", "1);alert(1", "1234567890123456", "١٢"}) {
    EXPECT_EQ(ui::unquotedScriptId(bad), std::nullopt) << bad;
  }
}
