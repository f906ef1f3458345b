/*
 * Covers small text helpers: turning JSON values and counts into text, testing for blanks,
 * measuring display length, removing a URL parameter, generating UUIDs and decoding percent
 * escapes. Most tests walk a table of inputs, with the edge cases beside the plain ones. Absent
 * input is passed as a null pointer or an empty optional and gives a defined answer.
 */
#include "foundation/StringAdditions.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <string>

namespace {

TEST(StringAdditionsTest, StringWithObject) {
  struct Case {
    const char* json;
    const char* text;
  };
  // Booleans become 1 and 0. The twenty-digit number is 2^64 - 1, which does not fit a signed
  // 64-bit integer and so must be kept unsigned.
  const Case cases[] = {
      {"12", "12"},
      {"-7", "-7"},
      {"true", "1"},
      {"false", "0"},
      {"null", ""},
      {R"("abc")", "abc"},
      {R"("")", ""},
      {"18446744073709551615", "18446744073709551615"},
      {"1.5", "1.5"},
      // The wrong kind of value reads as none, never as its JSON text.
      {R"({"a":1})", ""},
      {"[1,2]", ""},
      {"[]", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringWithObject(nlohmann::json::parse(c.json)), c.text) << c.json;
    EXPECT_EQ(stringWithObject(nlohmann::ordered_json::parse(c.json)), c.text) << c.json;
  }
  EXPECT_EQ(stringWithObject(static_cast<const nlohmann::json*>(nullptr)), "");
}

TEST(StringAdditionsTest, StringWithNum) {
  EXPECT_EQ(stringWithNum(999999), "999999");
  // Counts above 999999 are capped and marked with a plus; zero is still shown, and only a missing
  // number gives empty text.
  EXPECT_EQ(stringWithNum(1000000), "999999+");
  EXPECT_EQ(stringWithNum(0), "0");
  EXPECT_EQ(stringWithNum(std::nullopt), "");
}

TEST(StringAdditionsTest, IsBlankString) {
  struct Case {
    std::optional<std::string_view> text;
    bool blank;
  };
  // Unicode spaces count as blank too, but a byte that is not valid UTF-8 counts as content.
  const Case cases[] = {
      {std::nullopt, true}, {"", true},    {" \t\r\n", true}, {"\u3000\u00a0\u2028", true},
      {" a ", false},       {"中", false}, {"\xff", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isBlankString(c.text), c.blank) << (c.text ? *c.text : "(none)");
}

TEST(StringAdditionsTest, DisplayLengths) {
  struct Case {
    const char* text;
    double chinese;
    long nonZeroBytes;  // of the UTF-16 form
  };
  // A character in the counted range weighs 1 and any other UTF-16 unit 0.5, so an emoji made of
  // two surrogates comes to 1.0. The second figure counts non-zero bytes: D8 3D DE 00 gives 3.
  const Case cases[] = {
      {"ab", 1.0, 2},         {"中文", 2.0, 4},
      {"中a", 1.5, 3},        {"，", 0.5, 2},  // U+FF0C, full-width comma: outside the counted range
      {"一", 1.0, 1},                          // U+4E00: its low byte is zero
      {"\U0001F600", 1.0, 3},                  // two surrogates D83D DE00
      {"", 0.0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(chineseLength(c.text), c.chinese) << c.text;
    EXPECT_EQ(getChineseStringLength(c.text), c.nonZeroBytes) << c.text;
  }
}

TEST(StringAdditionsTest, DeletingAUrlParameter) {
  struct Case {
    const char* url;
    const char* result;
  };
  // The name must match whole, so kuvst2 stays. The question mark goes only when no element is
  // left: after "kuvst=1&" an empty element remains, and "a/b?" keeps it.
  const Case cases[] = {
      {"a/b?kuvst=1", "a/b"},
      {"a/b?x=1&kuvst=2&y=3", "a/b?x=1&y=3"},
      {"a/b?x=1", "a/b?x=1"},
      {"a/b?kuvst2=1", "a/b?kuvst2=1"},
      {"a/b", "a/b"},
      {"a/b?kuvst=1&kuvst=2", "a/b?kuvst=2"},  // only the first goes
      {"a/b?x=1&kuvst=2#frag", "a/b?x=1"},     // the fragment belongs to the last element
      {"a/b?kuvst=1&", "a/b?"},
  };
  for (const auto& c : cases) EXPECT_EQ(stringbyDeletingUrlParameter(c.url, "kuvst"), c.result) << c.url;
}

TEST(StringAdditionsTest, UuidsAreCanonicalUpperCaseAndFresh) {
  // The fixed 4 marks a random UUID, and the digit from 8, 9, A or B marks the standard variant.
  const std::regex form("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string id = stringWithUUIDGenerated();
    EXPECT_TRUE(std::regex_match(id, form)) << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(StringAdditionsTest, PercentDecoding) {
  struct Case {
    const char* text;
    std::optional<std::string> decoded;
  };
  // Hex digits may be in either case and a plus is not turned into a space. A cut-off or non-hex
  // escape gives no value, and neither does %FF, which decodes to a byte that UTF-8 does not
  // allow.
  const Case cases[] = {
      {"a%3Ab", "a:b"},    {"%e4%b8%ad", "中"},  {"a+b", "a+b"},        {"plain", "plain"},
      {"%", std::nullopt}, {"%4", std::nullopt}, {"%G1", std::nullopt}, {"%FF", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(stringByRemovingPercentEncoding(c.text), c.decoded) << c.text;
}

}  // namespace
