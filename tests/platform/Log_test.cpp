/*
 * Sends messages through Log while a LogCapture collects the finished lines, then checks which
 * arrived, with what level and text. The capture has to exist before the first message, and
 * threads are joined before the lines are read.
 */
#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "support/LogCapture.h"

namespace {

using platform::Log;

TEST(Log, ThresholdDropsLowerLevelsAndLinesCarryTheirLevel) {
  testsupport::LogCapture capture;
  Log::setThreshold(Log::Level::Warn);
  Log::debug("d %d", 1);
  Log::info("i %d", 2);
  Log::warn("w %d", 3);
  Log::error("e %s", "four");
  Log::write(Log::Level::Info, "written %d", 5);
  Log::write(Log::Level::Error, "written %d", 6);
  const auto lines = capture.lines();
  // Of six calls, the debug, the info and the write at Info fall below Warn, which leaves three
  // lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NE(lines[0].find(" WARN w 3"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(" ERROR e four"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(" ERROR written 6"), std::string::npos) << lines[2];
  EXPECT_FALSE(Log::enabled(Log::Level::Info));
  EXPECT_TRUE(Log::enabled(Log::Level::Error));
}

TEST(Log, LongMessagesAreFormattedWhole) {
  testsupport::LogCapture capture;
  // Long enough to overflow a small fixed buffer; the "|42>" after it shows that nothing was cut
  // off the end.
  const std::string big(5000, 'x');
  Log::info("<%s|%d>", big.c_str(), 42);
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("<" + big + "|42>"), std::string::npos);
}

TEST(Log, LinesFromManyThreadsArriveWhole) {
  testsupport::LogCapture capture;
  constexpr int kThreads = 4, kLines = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) Log::info("thread=%d line=%d end", t, i);
    });
  }
  for (auto& th : threads) th.join();
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
  // Holds the next line number expected from each thread.
  std::vector<int> perThread(kThreads, 0);
  for (const auto& line : lines) {
    int t = -1, i = -1;
    const auto at = line.find("thread=");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(std::sscanf(line.c_str() + at, "thread=%d line=%d end", &t, &i), 2) << line;
    // The parsed number is checked before it is used as an index.
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(i, perThread[t]++);  // each thread's lines stay in its own order
  }
}

}  // namespace
