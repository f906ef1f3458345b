/*
 * Exercises a trace line from start to sink: BeginTrace opens a line with the prefixes chosen by
 * the option bits, << appends values to its fixed buffer, and EndTrace hands it to standard output
 * or a log file. Level, options and file name are static and shared by the whole process, so the
 * fixture saves them before each test and puts them back afterwards. Options must be set before
 * BeginTrace, since the prefix is built from them.
 */
#include "foundation/CDebugTrace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/TestSupport.h"

namespace {

// Restores the class-wide settings after each test.
class CDebugTraceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    level_ = CDebugTrace::mnLogLevel.load();
    options_ = CDebugTrace::muTraceOptions.load();
    // The name is a plain char array, so all its bytes are copied; file_ is declared with the same
    // size.
    std::memcpy(file_, CDebugTrace::mszLogFileName, sizeof file_);
  }
  void TearDown() override {
    CDebugTrace::mnLogLevel = level_;
    CDebugTrace::muTraceOptions = options_;
    std::memcpy(CDebugTrace::mszLogFileName, file_, sizeof file_);
  }
  int level_ = 0;
  unsigned options_ = 0;
  char file_[CDebugTrace::kFileNameSize] = {};
};

TEST_F(CDebugTraceTest, InitialSettingsTraceUpToLevelThreeAndWriteNowhere) {
  EXPECT_TRUE(CDebugTrace::CanTrace(3));
  EXPECT_FALSE(CDebugTrace::CanTrace(4));
  testing::internal::CaptureStdout();
  // Level 3 passes the filter, so the silence comes from no sink being selected, not from the
  // level.
  CDebugTrace::EndTrace(CDebugTrace::BeginTrace(3, "x.cpp", 1) << "quiet" << '\n');
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(CDebugTraceTest, PrefixesFollowTheOptionBits) {
  struct Case {
    unsigned options;
    const char* pattern;
  };
  // Bit 0x01 adds the time, 0x02 the level and 0x04 the name with its number. Their order is
  // fixed, as the 0x07 case shows.
  const Case cases[] = {
      {0x00, "abc"},
      {0x02, "1 abc"},
      {0x04, "Session\\( 12 \\) abc"},
      {0x01, "\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d abc"},
      {0x07, "\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d 1 Session\\( 12 \\) abc"},
  };
  for (const auto& c : cases) {
    CDebugTrace::muTraceOptions = c.options;
    auto line = CDebugTrace::BeginTrace(1, "Session", 12) << "abc";
    // regex_match must cover the whole line, so an unwanted prefix fails too. The line is read
    // without EndTrace and reaches no sink.
    EXPECT_TRUE(std::regex_match(line.c_str(), std::regex(c.pattern))) << line.c_str();
  }
}

TEST_F(CDebugTraceTest, ValuesAppendInTheirOwnFormat) {
  CDebugTrace::muTraceOptions = 0;
  // The pointer needs its type to pick the text overload; a null one is written as NULL.
  const char* none = nullptr;
  auto line = CDebugTrace::BeginTrace(0, "f", 1)
              << 'c' << static_cast<short>(-3) << ' ' << static_cast<unsigned short>(65535) << ' ' << -4 << ' '
              << 4000000000U << ' ' << -5L << ' ' << 18446744073709551615UL << ' ' << -6LL << ' ' << none << ' '
              << std::string("s");
  EXPECT_STREQ(line.c_str(), "c-3 65535 -4 4000000000 -5 18446744073709551615 -6 NULL s");
}

TEST_F(CDebugTraceTest, StdoutSinkPrintsTheLine) {
  CDebugTrace::muTraceOptions = 0x02 | 0x10;
  testing::internal::CaptureStdout();
  CDebugTrace::EndTrace(CDebugTrace::BeginTrace(1, "f", 1) << "abc" << '\n');
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "1 abc\n");
}

TEST_F(CDebugTraceTest, LogFileSinkAppendsAndNeedsANameOfTwoCharacters) {
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "trace.log").string();
  // strncpy zero-fills up to its limit, which also wipes the rest of any longer name set before.
  std::strncpy(CDebugTrace::mszLogFileName, path.c_str(), CDebugTrace::kFileNameSize - 1);
  CDebugTrace::muTraceOptions = 0x08;
  CDebugTrace::EndTrace(CDebugTrace::BeginTrace(2, "f", 1) << "one\n");
  CDebugTrace::EndTrace(CDebugTrace::BeginTrace(2, "f", 1) << "two\n");
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "one\ntwo\n");

  // A one-character name is no file; an unopenable path is skipped and the
  // standard output is still written.
  std::strcpy(CDebugTrace::mszLogFileName, "z");
  CDebugTrace::EndTrace(CDebugTrace::BeginTrace(2, "f", 1) << "three\n");
  EXPECT_FALSE(std::filesystem::exists("z"));
  // The directory "missing" is never created, so the log file cannot be opened.
  const std::string bad = (dir.path() / "missing" / "x.log").string();
  std::strncpy(CDebugTrace::mszLogFileName, bad.c_str(), CDebugTrace::kFileNameSize - 1);
  CDebugTrace::muTraceOptions = 0x08 | 0x10;
  testing::internal::CaptureStdout();
  CDebugTrace::EndTrace(CDebugTrace::BeginTrace(2, "f", 1) << "four\n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "four\n");
}

TEST_F(CDebugTraceTest, LongLinesAreCutAtTheBuffer) {
  CDebugTrace::muTraceOptions = 0;
  const std::string chunk(1000, 'x');
  auto line = CDebugTrace::BeginTrace(0, "f", 1);
  for (int i = 0; i < 5; ++i) line << chunk.c_str();
  line << 123456 << 'y';
  EXPECT_EQ(line.length(), CDebugTrace::kLineSize - 1);
  EXPECT_EQ(std::strlen(line.c_str()), CDebugTrace::kLineSize - 1);

  // A number that only partly fits is cut, not dropped or overrun.
  auto edge = CDebugTrace::BeginTrace(0, "f", 1);
  // This leaves two characters and the terminator, so 12345 is cut to "12".
  edge << std::string(CDebugTrace::kLineSize - 3, 'x') << 12345;
  EXPECT_EQ(std::string(edge.c_str()).substr(CDebugTrace::kLineSize - 3), "12");
}

}  // namespace
