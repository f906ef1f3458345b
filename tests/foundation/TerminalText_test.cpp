// A server's text printed as one terminal line: nothing that steers the terminal gets through, and
// a long text is cut only where a reader sees a character end.
#include "foundation/TerminalText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Repeats the whole string, so n counts copies and not bytes: 30 copies of 字 are 90 bytes.
std::string times(const std::string& s, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

TEST(TerminalText, ControlsAreDroppedAndALongTextIsCutBetweenWholeCharacters) {
  // With 63 bytes used, a plain e would still fit at 64, but its two-byte accent would not, so the
  // pair is dropped together.
  const std::string a63 = times("a", 63);
  // The limit counts UTF-8 bytes, and the dots come on top of it: 21 copies of 字 take 63 bytes and
  // a 22nd would need 66.
  const struct {
    const char* name;
    std::string text;
    std::string printed;
  } cases[] = {
      {"short", "你好 world", "你好 world"},
      {"exactly the limit", times("a", 64), times("a", 64)},
      {"three-byte characters", times("字", 30), times("字", 21) + "..."},
      {"a combining accent stays with its letter", a63 + "e\u0301b", a63 + "..."},
      {"a joined emoji stays whole", times("a", 60) + "👩\u200D💻x", times("a", 60) + "..."},
      {"a variation selector stays with its character", a63 + "❤\uFE0F", a63 + "..."},
      {"a skin tone stays with its emoji", times("a", 61) + "👍🏽", times("a", 61) + "..."},
      {"a face code is not cut", times("a", 60) + "[emid:20001]", times("a", 60) + "..."},
      {"a face code that fits stays", "hi[emid:20001]", "hi[emid:20001]"},
      {"terminal escapes", "a\x1b[2Jb\x07\r\nc\x7f", "a[2Jbc"},
      {"C1 controls",
       "a\xc2\x9b"
       "31mb\xc2\x85",
       "a31mb"},
      {"bidirectional controls", "abc\u202Eevil\u2066x\u200F", "abcevilx"},
      {"malformed bytes",
       "a\xff\xfe"
       "b\xe5\xad",
       "a\uFFFD\uFFFDb\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Malformed input is replaced byte by byte, so the cut-off sequence e5 ad gives two U+FFFD,
    // not one.
    EXPECT_EQ(terminalLine(c.text, 64), c.printed);
  }
}

}  // namespace
