// kuv_peers, the loopback community as a process of its own: it says what it serves, and a
// client at its base URL reaches what the client's own loopback service offers, the recharge
// routes among them.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ClientProcess.h"
#include "support/TestSupport.h"

namespace {

using apptest::ClientProcess;

// Start-up of an instrumented program on a loaded machine.
constexpr auto kStartLimit = std::chrono::seconds(60);

bool says(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PeersProgram, HelpSaysWhatItServesAndEnds) {
  // Each run is given kStartLimit to end by itself, and the result is asserted before its status
  // is read, since it is empty when the program is still running.
  ClientProcess help({KUV_PEERS_BINARY, "--help"});
  const auto end = help.waitForEnd(kStartLimit);
  ASSERT_TRUE(end) << "kuv_peers --help did not end\n" << help.output();
  EXPECT_EQ(end->status, 0);
  for (const char* option : {"--lifetime", "--media-clips", "--video-clip", "--help", "KUV_ORDER_SIGNING_TEXT"}) {
    EXPECT_TRUE(says(help.output(), option)) << option << "\n" << help.output();
  }
  // An option the program doesn't know must end it with status 2 and name the option in quotes,
  // where the help run above ends with 0.
  ClientProcess wrong({KUV_PEERS_BINARY, "--colour"});
  const auto refused = wrong.waitForEnd(kStartLimit);
  ASSERT_TRUE(refused) << wrong.output();
  EXPECT_EQ(refused->status, 2);
  EXPECT_TRUE(says(wrong.output(), "unknown option \"--colour\"")) << wrong.output();
}

TEST(PeersProgram, AClientAtItsBaseUrlBuysCoinsInARoom) {
  // The same text goes into the environment of the service here and of the client further down,
  // and the client's purchase must end with an accepted receipt.
  const std::string signing = "KUV_ORDER_SIGNING_TEXT=peers-program-test";
  ClientProcess service({"env", signing, KUV_PEERS_BINARY, "--lifetime", "300", "--media-clips",
                         testsupport::dataPath("media").string()});
  // The port is not known beforehand, so the test waits for the program to print its base URL and
  // takes it from there.
  ASSERT_TRUE(service.waitFor("base-url ", kStartLimit)) << service.output();
  std::smatch match;
  // A copy is kept because the match holds iterators into the searched string, and match[1] is
  // still read when the client is started.
  const std::string printed = service.output();
  ASSERT_TRUE(std::regex_search(printed, match, std::regex("base-url (http://127\\.0\\.0\\.1:[0-9]+)"))) << printed;
  testsupport::TempDir sandbox;
  // The shell is there to join stderr to stdout, so run.out holds both. In the script "$0" is the
  // word after it, env, and "$@" is the rest; exec then puts env in the shell's place, and env
  // starts the client without DISPLAY.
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

// Whether something accepts TCP connections on 127.0.0.1:`port`.
bool listens(uint16_t port) {
  // If no socket can be made, fd is -1, connect fails as well and the answer is false.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return connected;
}

// A stop signal ends the run cleanly: every server stopped, the run's signing file removed, the
// signal's status (128 + its number) and a line saying why.
TEST(PeersProgram, AStopSignalStopsEveryServerAndEndsWithTheSignalsStatus) {
  const struct {
    int signal;
    const char* name;
  } cases[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
  for (const auto& stop : cases) {
    SCOPED_TRACE(stop.name);
    // Both signing variables are taken out of the environment, so values set on the machine can't
    // reach the program. It then has to print the path of a signing file, which the checks below
    // follow from creation to removal.
    ClientProcess service({"env", "-u", "KUV_ORDER_SIGNING_TEXT", "-u", "KUV_ORDER_SIGNING_FILE", KUV_PEERS_BINARY,
                           "--lifetime", "300", "--chat-flood", "50"});
    ASSERT_TRUE(service.waitFor("base-url ", kStartLimit)) << service.output();
    const std::string printed = service.output();
    std::smatch file;
    ASSERT_TRUE(std::regex_search(printed, file, std::regex("signing-file (\\S+)"))) << printed;
    ASSERT_TRUE(std::filesystem::exists(file[1].str()));
    std::vector<uint16_t> tcpPorts;
    // The first group ties the name to the start of a line, and the third is the port: a line
    // "chat-server 5001" gives 5001. The base URL line does not match, as its "http" is followed
    // by a colon instead of a space and digits.
    const std::regex server("(^|\n)(http|room-query-server|chat-server) ([0-9]+)");
    for (auto it = std::sregex_iterator(printed.begin(), printed.end(), server); it != std::sregex_iterator(); ++it) {
      tcpPorts.push_back(static_cast<uint16_t>(std::stoi((*it)[3].str())));
    }
    // The count is fatal because the loops over the ports would pass without checking anything if
    // the list were empty.
    ASSERT_EQ(tcpPorts.size(), 3u) << printed;
    // Each port has to accept a connection before the signal, otherwise the refusal after the stop
    // would prove nothing.
    for (const auto port : tcpPorts) ASSERT_TRUE(listens(port)) << port;

    ASSERT_EQ(::kill(service.pid(), stop.signal), 0);
    const auto end = service.waitForEnd(kStartLimit);
    ASSERT_TRUE(end) << service.output();
    // A program that dies of the signal itself would also end, so the test asks for a normal exit
    // first. The expected status is then 128 + 15 = 143 for SIGTERM and 128 + 2 = 130 for SIGINT.
    EXPECT_TRUE(end->exited) << "killed by signal " << end->status;
    EXPECT_EQ(end->status, 128 + stop.signal);
    EXPECT_TRUE(says(service.output(), std::string("kuv_peers: stopped by ") + stop.name)) << service.output();
    EXPECT_FALSE(std::filesystem::exists(file[1].str())) << "the run's signing file is left behind";
    for (const auto port : tcpPorts) EXPECT_FALSE(listens(port)) << port;
    EXPECT_TRUE(service.groupGone());
  }
}

}  // namespace
