// kuv_peers, the loopback community as a process of its own: it says what it serves, and a
// client at its base URL reaches what the client's own loopback service offers, the recharge
// routes among them.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <regex>
#include <string>

#include "ClientProcess.h"
#include "support/TestSupport.h"

namespace {

using apptest::ClientProcess;

// Start-up of an instrumented program on a loaded machine.
constexpr auto kStartLimit = std::chrono::seconds(60);

bool says(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PeersProgram, HelpSaysWhatItServesAndEnds) {
  ClientProcess help({KUV_PEERS_BINARY, "--help"});
  const auto end = help.waitForEnd(kStartLimit);
  ASSERT_TRUE(end) << "kuv_peers --help did not end\n" << help.output();
  EXPECT_EQ(end->status, 0);
  for (const char* option : {"--lifetime", "--media-clips", "--video-clip", "--help", "KUV_ORDER_SIGNING_TEXT"}) {
    EXPECT_TRUE(says(help.output(), option)) << option << "\n" << help.output();
  }
  ClientProcess wrong({KUV_PEERS_BINARY, "--colour"});
  const auto refused = wrong.waitForEnd(kStartLimit);
  ASSERT_TRUE(refused) << wrong.output();
  EXPECT_EQ(refused->status, 2);
  EXPECT_TRUE(says(wrong.output(), "unknown option \"--colour\"")) << wrong.output();
}

TEST(PeersProgram, AClientAtItsBaseUrlBuysCoinsInARoom) {
  const std::string signing = "KUV_ORDER_SIGNING_TEXT=peers-program-test";
  ClientProcess service({"env", signing, KUV_PEERS_BINARY, "--lifetime", "300", "--media-clips",
                         testsupport::dataPath("media").string()});
  ASSERT_TRUE(service.waitFor("base-url ", kStartLimit)) << service.output();
  std::smatch match;
  const std::string printed = service.output();
  ASSERT_TRUE(std::regex_search(printed, match, std::regex("base-url (http://127\\.0\\.0\\.1:[0-9]+)"))) << printed;
  testsupport::TempDir sandbox;
  const auto run = testsupport::runProcess({"sh", "-c", "exec \"$0\" \"$@\" 2>&1", "env", "-u", "DISPLAY", signing,
                                            "KUV_SANDBOX=" + sandbox.path().string(), KUV_CLIENT_BINARY, "--base-url",
                                            match[1].str(), "--room", "12345", "--seconds", "30"});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(says(run.out, "kuvkuv: entered the room")) << run.out;
  EXPECT_TRUE(says(run.out, "kuvkuv: coins: paid; the service accepted the receipt")) << run.out;
  EXPECT_FALSE(says(run.out, " failed: ")) << run.out;
  ASSERT_EQ(::kill(service.pid(), SIGTERM), 0);
  EXPECT_TRUE(service.waitForEnd(kStartLimit)) << service.output();
}

}  // namespace
