/*
 * Covers formatting of durations and file sizes and the reading of text as times, substrings,
 * trimmed text and numbers. The parsers differ in how they report bad input: secondsValue and
 * longLongValue fall back to 0, while the substring and trimming helpers return no value.
 */
#include "foundation/StringFormatAdditions.h"

#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>
#include <string>

namespace {

TEST(StringFormatAdditionsTest, Durations) {
  struct Case {
    long long seconds;
    const char* full;
    const char* trimmed;
  };
  // Hours do not wrap at 24: 90061 = 25 * 3600 + 60 + 1. The trimmed form drops the hours only
  // when they are zero, and negative durations count as zero.
  const Case cases[] = {
      {0, "00:00:00", "00:00"},       {59, "00:00:59", "00:59"},       {61, "00:01:01", "01:01"},
      {3600, "01:00:00", "01:00:00"}, {90061, "25:01:01", "25:01:01"}, {-5, "00:00:00", "00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringFromTime(c.seconds), c.full) << c.seconds;
    EXPECT_EQ(trimHourStringFromTime(c.seconds), c.trimmed) << c.seconds;
  }
}

TEST(StringFormatAdditionsTest, FileSizes) {
  struct Case {
    long long bytes;
    const char* text;
  };
  // Kilobytes are cut down to whole units, so 1535 bytes still read 1.0kb and 1048575 read
  // 1023.0kb. Megabytes keep their fraction: 1572864 / 1048576 = 1.50.
  const Case cases[] = {
      {0, "0b"},          {1023, "1023b"},    {1024, "1.0kb"}, {1535, "1.0kb"}, {1048575, "1023.0kb"},
      {1048576, "1.00M"}, {1572864, "1.50M"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringWithFormatedFileSize(c.bytes), c.text) << c.bytes;
}

TEST(StringFormatAdditionsTest, SecondsValue) {
  struct Case {
    const char* text;
    long long seconds;
  };
  // Two parts are minutes and seconds, three add hours, and single digits are accepted: 5 * 60 + 3
  // = 303. Parts out of range, missing or too many give 0, which a caller cannot tell from a real
  // zero.
  const Case cases[] = {
      {"05:30", 330}, {"01:05:30", 3930}, {"23:59:59", 86399}, {"5:3", 303}, {"60:00", 0}, {"24:00:00", 0}, {"abc", 0},
      {"", 0},        {"01:02:03:04", 0}, {"1:", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(secondsValue(c.text), c.seconds) << c.text;
}

TEST(StringFormatAdditionsTest, FallbackAndSubstring) {
  const auto null = nlohmann::json();
  const auto twelve = nlohmann::json(12);
  EXPECT_EQ(stringWithObject(&null, "dflt"), "dflt");
  EXPECT_EQ(stringWithObject(nullptr, "dflt"), "dflt");
  EXPECT_EQ(stringWithObject(&twelve, "dflt"), "12");

  struct Case {
    const char* text;
    const char* left;
    const char* right;
    std::optional<std::string> result;
  };
  // A missing left mark means from the start and a missing right mark means to the end. The right
  // mark is sought only after the left one, so "a]b[c" gives "c". Nothing between the marks gives
  // no value, not an empty string.
  const Case cases[] = {
      {"a[b]c", "[", "]", "b"}, {"a[b]c[d]", "[", "]", "b"},      {"abc]", "[", "]", "abc"},
      {"a[bc", "[", "]", "bc"}, {"a[]c", "[", "]", std::nullopt}, {"a]b[c", "[", "]", "c"},
  };
  for (const auto& c : cases) EXPECT_EQ(subStringBetweenLeftStr(c.text, c.left, c.right), c.result) << c.text;
}

TEST(StringFormatAdditionsTest, WhiteSpace) {
  struct Case {
    const char* text;
    std::optional<std::string> trimmed;
    bool whitespaceAndNewlines;
    bool emptyOrWhitespace;
  };
  // Trimming removes the wide space U+3000 at the ends but keeps spaces inside. Text that is all
  // white space trims to no value.
  const Case cases[] = {
      {"", std::nullopt, true, true},
      {" \t", std::nullopt, true, true},
      {" \n ", std::nullopt, true, false},  // a line end is content for the second test
      {"\u3000中 文\u3000\n", "中 文", false, false},
      {" a ", "a", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trimmedString(c.text), c.trimmed) << c.text;
    EXPECT_EQ(isWhitespaceAndNewlines(c.text), c.whitespaceAndNewlines) << c.text;
    EXPECT_EQ(isEmptyOrWhitespace(c.text), c.emptyOrWhitespace) << c.text;
  }
}

TEST(StringFormatAdditionsTest, NumbersAndAddresses) {
  struct Case {
    const char* text;
    long long value;
    bool mobile;
  };
  // The mobile check works on the parsed number and excludes both bounds, 13000000000 and
  // 18999999999. Parsing skips leading spaces and stops at the first non-digit, so trailing
  // letters do not prevent a match. A number too large is held at LLONG_MAX.
  const Case cases[] = {
      {"13000000001", 13000000001LL, true},
      {"18999999998", 18999999998LL, true},
      {"18999999999", 18999999999LL, false},
      {"13000000000", 13000000000LL, false},
      {"  15912345678abc", 15912345678LL, true},
      {"-12", -12, false},
      {"x1", 0, false},
      {"99999999999999999999", LLONG_MAX, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(longLongValue(c.text), c.value) << c.text;
    EXPECT_EQ(isNmuberString(c.text), c.mobile) << c.text;
  }
  // No dot is required after the at sign.
  EXPECT_TRUE(isEmailString("a@b"));
  EXPECT_FALSE(isEmailString("ab"));
}

}  // namespace
