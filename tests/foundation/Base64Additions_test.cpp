/*
 * Checks the Base64 encoder and decoder against fixed vectors, against Python's base64 module on
 * random bytes, and on text with line breaks, foreign characters or early padding. The tests share
 * no state and run in any order.
 */
#include "foundation/Base64Additions.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace {

TEST(Base64AdditionsTest, Rfc4648Vectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(base64Encoding(plain), encoded);
    EXPECT_EQ(base64Decoding(encoded), plain);
  }
}

TEST(Base64AdditionsTest, MatchesPythonOnRandomBytesAndWraps) {
  std::mt19937 rng(9);
  std::string data(200, '\0');
  for (auto& c : data) c = static_cast<char>(rng());
  const auto py = testsupport::runProcess(
      {KUV_PYTHON, "-c", "import sys,base64; sys.stdout.write(base64.b64encode(sys.stdin.buffer.read()).decode())"},
      data);
  ASSERT_EQ(py.exitCode, 0);
  EXPECT_EQ(base64EncodedData(data, false), py.out);

  const std::string wrapped = base64EncodedData(data, true);
  EXPECT_EQ(wrapped.substr(72, 2), "\r\n");
  // The second line starts at 74, after the first two-byte break, and its 72 characters end at
  // 145. No break follows the fourth line, so the size grows by three breaks only.
  EXPECT_EQ(wrapped.substr(146, 2), "\r\n");
  EXPECT_EQ(wrapped.size(), py.out.size() + 2 * 3);  // 268 characters: lines of 72, 72, 72, 52
  EXPECT_EQ(base64DecodedData(wrapped), data) << "line breaks are skipped";
}

TEST(Base64AdditionsTest, DecodingStopsAtPaddingAndSkipsForeignCharacters) {
  EXPECT_EQ(base64Decoding("Zm9v YmFy"), "foobar");
  // "Zg==" ends the data, so the valid group after it is ignored.
  EXPECT_EQ(base64Decoding("Zg==Zm9v"), "f");
  EXPECT_EQ(base64Decoding("Zm9vY"), "foo");  // a lone trailing character carries nothing
}

}  // namespace
