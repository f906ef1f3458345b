// How a run of the client ends when the user ends it: Ctrl+C and SIGTERM end it cleanly and at
// once, in a room or before one, headless and in a window (under xvfb-run); the bound the user set
// is no failure; a second client on a sandbox in use says so.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "ClientProcess.h"
#include "peers/HttpServicePeer.h"
#include "support/TestSupport.h"

namespace {

using apptest::ClientProcess;

// The product asks for an end within 3 s of the signal; the test allows a loaded machine and a
// sanitizer build far more, and prints what it measured.
constexpr auto kEndLimit = std::chrono::seconds(15);
// Start-up, init, look-up and the first video frames of an instrumented client on a loaded machine.
constexpr auto kPlayingLimit = std::chrono::seconds(90);
// The bound of the runs that are to end by a signal: far above every wait of the test.
constexpr char kLongRun[] = "300";

std::vector<std::string> headlessClient(const testsupport::TempDir& sandbox, const std::vector<std::string>& args) {
  std::vector<std::string> argv{"env",
                                "-u",
                                "DISPLAY",
                                "-u",
                                "WAYLAND_DISPLAY",
                                "NO_AT_BRIDGE=1",
                                "KUV_SANDBOX=" + sandbox.path().string(),
                                KUV_CLIENT_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The client in a window on a private virtual display: the shell that xvfb-run starts writes
// its process id (the client's, after the exec) into `pidFile`.
std::vector<std::string> clientInAWindow(const testsupport::TempDir& sandbox, const std::string& pidFile,
                                         const std::vector<std::string>& args) {
  std::vector<std::string> argv{"env",
                                "-u",
                                "WAYLAND_DISPLAY",
                                "-u",
                                "DBUS_SESSION_BUS_ADDRESS",
                                "NO_AT_BRIDGE=1",
                                "KUV_SANDBOX=" + sandbox.path().string(),
                                "xvfb-run",
                                "-a",
                                "-s",
                                "-screen 0 1280x1280x24",
                                "sh",
                                "-c",
                                "echo $$ > \"$0\"; exec \"$@\"",
                                pidFile,
                                KUV_CLIENT_BINARY,
                                "--window",
                                "--scale",
                                "1"};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// `argv` with its standard error into its standard output, for runProcess.
std::vector<std::string> mergedOutput(std::vector<std::string> argv) {
  argv.insert(argv.begin(), {"sh", "-c", "exec \"$0\" \"$@\" 2>&1"});
  return argv;
}

bool shows(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

struct SignalCase {
  const char* name;
  int signal;
  int status;         // the exit status the signal ends the run with
  const char* after;  // what the client printed before the signal is sent
  bool inRoom;        // the room was entered and is left on the way out
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class ClientSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ClientSignal, EndsTheHeadlessRunCleanlyAndAtOnce) {
  const auto& c = GetParam();
  testsupport::TempDir sandbox;
  ClientProcess run(headlessClient(sandbox, {"--room", "12345", "--seconds", kLongRun}));
  ASSERT_TRUE(run.waitFor(c.after, kPlayingLimit)) << run.output();
  ASSERT_EQ(::kill(run.pid(), c.signal), 0);
  const auto end = run.waitForEnd(kEndLimit);
  ASSERT_TRUE(end) << "still running " << kEndLimit.count() << " s after the signal\n" << run.output();
  std::printf("[ measured ] %s: the run ended %.2f s after the signal\n", c.name, end->seconds);
  RecordProperty("seconds_to_end", std::to_string(end->seconds));
  const auto out = run.output();
  EXPECT_TRUE(end->exited) << "killed by signal " << end->status << "\n" << out;
  EXPECT_EQ(end->status, c.status) << out;
  EXPECT_TRUE(shows(out, ": ending the run")) << out;
  EXPECT_EQ(shows(out, "kuvkuv: leaving the room"), c.inRoom) << out;
  EXPECT_TRUE(shows(out, "; done")) << out;
  EXPECT_FALSE(shows(out, " failed: ")) << out;
  EXPECT_TRUE(testsupport::holdsWithin([&] { return run.groupGone(); })) << "a process of the run was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClientSignal,
    ::testing::Values(SignalCase{"TermWhilePlaying", SIGTERM, 143, "kuvkuv: the video area plays", true},
                      SignalCase{"InterruptWhilePlaying", SIGINT, 130, "kuvkuv: the video area plays", true},
                      SignalCase{"TermAtStart", SIGTERM, 143, "kuvkuv: HTTP service", false}),
    [](const auto& info) { return std::string(info.param.name); });

// In a window, --room opens the room and leaves it to the user: the scripted coin purchase stays
// out of it. The window ends on SIGTERM as a closed window does.
// The window's process id, as the wrapper that started it under the virtual display wrote it.
std::optional<int> pidIn(const std::string& pidFile) {
  FILE* file = std::fopen(pidFile.c_str(), "r");
  if (file == nullptr) return std::nullopt;
  int pid = 0;
  const bool read = std::fscanf(file, "%d", &pid) == 1;
  std::fclose(file);
  return read ? std::optional<int>(pid) : std::nullopt;
}

TEST(ClientWindowSignal, ARoomInAWindowIsLeftToTheUserAndSigtermEndsTheWindow) {
  testsupport::TempDir sandbox;
  const std::string pidFile = (sandbox.path() / "client.pid").string();
  ClientProcess run(clientInAWindow(sandbox, pidFile, {"--room", "12345", "--seconds", kLongRun}));
  ASSERT_TRUE(run.waitFor("kuvkuv: the video area plays", kPlayingLimit)) << run.output();
  // Longer than the settle after the entry, after which the scripted road would buy coins.
  ASSERT_FALSE(run.waitFor("kuvkuv: coins:", std::chrono::seconds(3))) << run.output();
  const auto pid = pidIn(pidFile);
  ASSERT_TRUE(pid);
  ASSERT_EQ(::kill(*pid, SIGTERM), 0);
  const auto end = run.waitForEnd(kEndLimit);
  ASSERT_TRUE(end) << "the window was still there " << kEndLimit.count() << " s after SIGTERM\n" << run.output();
  std::printf("[ measured ] window: the run ended %.2f s after SIGTERM (the virtual display's end included)\n",
              end->seconds);
  RecordProperty("seconds_to_end", std::to_string(end->seconds));
  const auto out = run.output();
  EXPECT_TRUE(end->exited) << out;
  EXPECT_EQ(end->status, 143) << out;
  EXPECT_TRUE(shows(out, "showing the window")) << out;
  EXPECT_TRUE(shows(out, "kuvkuv: leaving the room")) << out;
  EXPECT_FALSE(shows(out, "snapshot")) << out;
  EXPECT_FALSE(shows(out, " failed: ")) << out;
  EXPECT_TRUE(testsupport::holdsWithin([&] { return run.groupGone(); })) << "a process of the run was left behind";
}

// A window whose service cannot be reached says so in the window and stays for the user's
// answer (retry or quit) instead of flashing up and ending.
TEST(ClientWindowSignal, AServiceThatCannotBeReachedIsSaidInTheWindowWhichStays) {
  testsupport::TempDir sandbox;
  const std::string pidFile = (sandbox.path() / "client.pid").string();
  const std::string address = "http://127.0.0.1:" + std::to_string(peers::HttpServicePeer::closedPort());
  ClientProcess run(clientInAWindow(sandbox, pidFile, {"--base-url", address}));
  ASSERT_TRUE(run.waitFor("the window asks to retry or quit", kPlayingLimit)) << run.output();
  EXPECT_TRUE(shows(run.output(), "kuvkuv: the service at " + address + " cannot be reached (")) << run.output();
  EXPECT_FALSE(run.waitForEnd(std::chrono::seconds(3))) << "the window went\n" << run.output();
  const auto pid = pidIn(pidFile);
  ASSERT_TRUE(pid);
  ASSERT_EQ(::kill(*pid, SIGTERM), 0);
  const auto end = run.waitForEnd(kEndLimit);
  ASSERT_TRUE(end) << run.output();
  EXPECT_EQ(end->status, 143) << run.output();
  EXPECT_FALSE(shows(run.output(), "init answered")) << run.output();
}

// The bound the user set ends the run as asked: status 0, and how far the walk came.
TEST(ClientRunBound, ReachingTheBoundIsNoFailureAndSaysHowFarTheWalkCame) {
  testsupport::TempDir sandbox;
  const auto run = testsupport::runProcess(mergedOutput(headlessClient(sandbox, {"--seconds", "6"})));
  EXPECT_EQ(run.exitCode, 0) << run.out;
  std::smatch match;
  const std::regex said("kuvkuv: stopped at the bound after ([0-9]+) of ([0-9]+) stops");
  ASSERT_TRUE(std::regex_search(run.out, match, said)) << run.out;
  EXPECT_LT(std::stoi(match[1]), std::stoi(match[2])) << run.out;
  EXPECT_FALSE(shows(run.out, " failed: ")) << run.out;
  // The help tells the walk's length as it is.
  const auto help = testsupport::runProcess({KUV_CLIENT_BINARY, "--help"});
  EXPECT_TRUE(shows(help.out, "a scripted walk of " + match[2].str() + " stops")) << help.out;
}

// A second client on a sandbox in use says so and ends with status 1; the first goes on.
TEST(ClientSandbox, ASecondHeadlessRunOnASandboxInUseSaysSoAndEnds) {
  testsupport::TempDir sandbox;
  ClientProcess first(headlessClient(sandbox, {"--room", "12345", "--seconds", kLongRun}));
  ASSERT_TRUE(first.waitFor("kuvkuv: HTTP service", kPlayingLimit)) << first.output();
  const auto second = testsupport::runProcess(mergedOutput(headlessClient(sandbox, {"--seconds", "30"})));
  EXPECT_EQ(second.exitCode, 1) << second.out;
  EXPECT_TRUE(shows(second.out, "is in use by another client (process " + std::to_string(first.pid()) + ")"))
      << second.out;
  EXPECT_FALSE(shows(second.out, "HTTP service")) << second.out;
  ASSERT_EQ(::kill(first.pid(), SIGTERM), 0);
  const auto end = first.waitForEnd(kEndLimit);
  ASSERT_TRUE(end) << first.output();
  EXPECT_EQ(end->status, 143) << first.output();
  EXPECT_FALSE(shows(first.output(), " failed: ")) << first.output();
}

}  // namespace
