#include "platform/TerminationSignals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "platform/TestMainLoop.h"

namespace {

using namespace std::chrono_literals;

// A signal sent to the process reaches the handler as a task of the main loop, not inside the
// signal handler, and the process lives on; the previous disposition is back afterwards.
TEST(TerminationSignals, EachSignalBecomesATaskOfTheMainLoop) {
  for (const int number : {SIGTERM, SIGINT}) {
    platform::TestMainLoop loop(platform::ClockMode::Real);
    std::vector<int> handled;
    {
      const auto signals = platform::TerminationSignals::install([&](int n) { handled.push_back(n); });
      ASSERT_TRUE(signals);
      ASSERT_EQ(::kill(::getpid(), number), 0);
      EXPECT_TRUE(loop.runUntil([&] { return !handled.empty(); }, 30s)) << number;
      EXPECT_EQ(handled, std::vector<int>{number});
      EXPECT_EQ(signals->received(), number);
    }
    struct sigaction now {};
    ::sigaction(number, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << number;
  }
}

}  // namespace
