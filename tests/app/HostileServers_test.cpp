// The headless client as a process against loopback services that misbehave: every run ends
// by itself within its bound plus a margin, says what failed and why, exits non-zero, shows
// no sanitizer report, keeps no refused reply and writes only private files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "peers/ChatServer.h"
#include "peers/HostileHttp.h"
#include "peers/HttpServicePeer.h"
#include "peers/PeerHost.h"
#include "peers/RoomQueryServer.h"
#include "peers/room/ChatRoomSetup.h"
#include "peers/room/HostileRoom.h"
#include "peers/room/RoomPeers.h"
#include "signalling/CasRequestRecords.h"
#include "signalling/CqsPackets.h"
#include "signalling/RoomSignallingSettings.h"
#include "support/TestSupport.h"

namespace peers {
// Test names and messages show the mode by name.
inline void PrintTo(HostileRoomMode mode, std::ostream* os) { *os << nameOf(mode); }
}  // namespace peers

namespace {

namespace fs = std::filesystem;

// Start-up of an instrumented client on a loaded machine plus its way out. A connection left
// open at stop is caught by the client's own report instead (see expectCleanEnd).
constexpr double kExitMarginSeconds = 20;
// The bound of a run that is to fail at its first request: far past an instrumented client's
// start on a loaded machine (3 s was not, under the sanitizers), and no cost, since such a run
// ends at the failure.
constexpr double kRunSeconds = 30;
// A bound past every step's own time (a request's 12 s, the look-up's 10 s, the chat login's
// 15 s, a walk stop's 15 s): reaching the bound is no failure, so a run that is to fail must
// fail within a step's own time, which ends the run by itself well before this.
constexpr double kPastStepTimesSeconds = 60;

struct ClientRun {
  int exitCode = -1;
  std::string out;  // standard output and error
  double seconds = 0;
};

ClientRun runClient(const fs::path& sandbox, const std::vector<std::string>& args, bool withoutDisplay = false) {
  std::vector<std::string> argv{"env"};
  if (withoutDisplay) argv.insert(argv.end(), {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"});
  argv.insert(argv.end(),
              {"KUV_SANDBOX=" + sandbox.string(), "sh", "-c", "exec \"$0\" \"$@\" 2>&1", KUV_CLIENT_BINARY});
  argv.insert(argv.end(), args.begin(), args.end());
  const auto start = std::chrono::steady_clock::now();
  const auto result = testsupport::runProcess(argv);
  ClientRun run;
  run.exitCode = result.exitCode;
  run.out = result.out;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return run;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A run that ended by itself in time and without a sanitizer report.
void expectCleanEnd(const ClientRun& run, double runSeconds) {
  EXPECT_LT(run.seconds, runSeconds + kExitMarginSeconds) << run.out;
  EXPECT_FALSE(contains(run.out, "did not end at stop")) << run.out;
  // What a server sends is printed cut to a line: a run prints a few kilobytes.
  EXPECT_LT(run.out.size(), 16u * 1024) << run.out.substr(0, 4096);
  EXPECT_FALSE(contains(run.out, "Sanitizer")) << run.out;
  EXPECT_FALSE(contains(run.out, "runtime error")) << run.out;
}

// Every folder of the sandbox 0700, every file 0600.
void expectPrivateSandbox(const fs::path& sandbox) {
  for (const auto& entry : fs::recursive_directory_iterator(sandbox)) {
    struct stat st {};
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, S_ISDIR(st.st_mode) ? 0700u : 0600u) << entry.path();
  }
}

size_t cachedFiles(const fs::path& sandbox) {
  const fs::path cache = sandbox / "Library/Caches/KuvHttpResponseCache";
  size_t n = 0;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(cache, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file()) ++n;
  }
  return n;
}

TEST(ClientCommandLine, RefusesRunLengthsAndRoomIdsItCannotUse) {
  testsupport::TempDir sandbox;
  const std::vector<std::vector<std::string>> refused = {
      {"--seconds", "nan"},
      {"--seconds", "inf"},
      {"--seconds", "1e300"},
      {"--seconds", "abc"},
      {"--seconds", "0"},
      {"--seconds", "-3"},
      {"--seconds", ""},
      {"--seconds", "5x"},
      {"--room", "12ab"},
      {"--room", "{\"a\":1}"},
      {"--room", "0"},
      {"--room", "-5"},
      {"--room", "1234567890123456789"},
  };
  const std::vector<std::vector<std::string>> refusedScales = {
      {"--scale", "0.4"}, {"--scale", "4.5"},  {"--scale", "0"},   {"--scale", "-1"}, {"--scale", "nan"},
      {"--scale", "inf"}, {"--scale", "1.5x"}, {"--scale", "abc"}, {"--scale", ""}};
  std::vector<std::vector<std::string>> all = refused;
  all.insert(all.end(), refusedScales.begin(), refusedScales.end());
  for (const auto& args : all) {
    const auto run = runClient(sandbox.path(), args);
    EXPECT_EQ(run.exitCode, 2) << args[0] << " " << args[1];
    EXPECT_TRUE(contains(run.out, args[0] + " takes")) << run.out;
    EXPECT_FALSE(contains(run.out, "running for")) << run.out;
  }
}

// Fractional scales within bounds are taken (the help after them ends the run before anything starts).
TEST(ClientCommandLine, TakesAFractionalScaleWithinItsBounds) {
  testsupport::TempDir sandbox;
  for (const char* scale : {"0.5", "1", "1.5", "2.25", "3", "4"}) {
    const auto run = runClient(sandbox.path(), {"--scale", scale, "--help"});
    EXPECT_EQ(run.exitCode, 0) << scale << ": " << run.out;
    EXPECT_TRUE(contains(run.out, "usage: kuvkuv")) << run.out;
  }
}

struct HttpCase {
  peers::HostileHttpMode mode;
  std::string said;              // the failure line the client prints
  bool refusedOnly;              // every reply of the mode is refused: nothing may be cached
  double seconds = kRunSeconds;  // longer where the run must get past index page and look-up
};

void PrintTo(const HttpCase& c, std::ostream* os) { *os << peers::nameOf(c.mode); }

class HostileHttpService : public ::testing::TestWithParam<HttpCase> {};

TEST_P(HostileHttpService, ClientEndsInTimeAndSaysWhatFailed) {
  const auto& c = GetParam();
  peers::HttpServicePeer service;
  peers::makeHostile(service, c.mode);
  testsupport::TempDir sandbox;
  const auto run = runClient(sandbox.path(), {"--base-url", service.baseUrl(), "--seconds", std::to_string(c.seconds)});
  service.stop();
  expectCleanEnd(run, c.seconds);
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(contains(run.out, c.said)) << run.out;
  EXPECT_FALSE(contains(run.out, "stopped at the bound")) << run.out;
  // A failed init is no answer: the run never says it was answered.
  if (contains(c.said, "init failed")) {
    EXPECT_FALSE(contains(run.out, "init answered")) << run.out;
  }
  // A value of the wrong kind never shows up as text.
  EXPECT_FALSE(contains(run.out, "{\"a\":1}")) << run.out;
  EXPECT_FALSE(contains(run.out, "[1,2]")) << run.out;
  if (c.refusedOnly) {
    EXPECT_EQ(cachedFiles(sandbox.path()), 0u);
  }
  expectPrivateSandbox(sandbox.path());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, HostileHttpService,
    ::testing::Values(
        HttpCase{peers::HostileHttpMode::kDeepNesting, "init failed: malformed reply (nested deeper than", true},
        HttpCase{peers::HostileHttpMode::kHugeBody, "init failed: reply too large", true},
        // The init answer is taken, but no category list comes: the walk never reaches the home.
        HttpCase{peers::HostileHttpMode::kWrongTypes, "walk stop \"home\" failed: its screen was not ready in time",
                 false, kPastStepTimesSeconds},
        HttpCase{peers::HostileHttpMode::kNulls, "walk stop \"home\" failed: its screen was not ready in time", false,
                 kPastStepTimesSeconds},
        HttpCase{peers::HostileHttpMode::kTruncated, "init failed: connection closed mid-reply", true},
        HttpCase{peers::HostileHttpMode::kSlowDrip, "init failed: ", true, kPastStepTimesSeconds},
        HttpCase{peers::HostileHttpMode::kRedirectLoop, "init failed: redirect loop", true},
        HttpCase{peers::HostileHttpMode::kNotJson, "init failed: malformed reply (not a JSON", true},
        HttpCase{peers::HostileHttpMode::kInvalidUtf8, "init failed: malformed reply (not UTF-8)", true}),
    [](const auto& info) {
      std::string name = peers::nameOf(info.param.mode);
      std::erase(name, '-');
      return name;
    });

// Runs the client into the demo's first room against the room peers of `host` (one of them made
// hostile by the caller) and checks that it ends in time, failed at `failedStep`, entered nothing
// and kept its sandbox private.
void expectRoomRunFails(peers::PeerHost& host, peers::RoomQueryServer& query, const std::string& failedStep) {
  peers::HttpServicePeer service;
  service.installDemoService({{"127.0.0.1", query.port(), 0, "cqs-1"}});
  const std::string room = std::to_string(peers::demoRooms().front().roomId);
  testsupport::TempDir sandbox;
  const auto run = runClient(sandbox.path(), {"--base-url", service.baseUrl(), "--seconds",
                                              std::to_string(kPastStepTimesSeconds), "--room", room});
  service.stop();
  host.stop();
  expectCleanEnd(run, kPastStepTimesSeconds);
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(contains(run.out, failedStep + " failed: ")) << run.out;
  EXPECT_FALSE(contains(run.out, "stopped at the bound")) << run.out;
  EXPECT_FALSE(contains(run.out, "entered room")) << run.out;
  expectPrivateSandbox(sandbox.path());
}

class HostileRoomQueryServer : public ::testing::TestWithParam<peers::HostileRoomMode> {};

TEST_P(HostileRoomQueryServer, ClientEndsInTimeAndSaysTheLookUpFailed) {
  peers::PeerHost host;
  peers::addRoomPeers(host);
  peers::RoomQueryServer* query = nullptr;
  for (const auto& peer : host.peers()) {
    if (auto* q = dynamic_cast<peers::RoomQueryServer*>(peer.get())) query = q;
  }
  ASSERT_NE(query, nullptr);
  peers::makeHostile(*query, GetParam(), STRU_CL_CQS_ROOMSERCH_RQ::kMsgId,
                     RoomSignallingSettings::shared().cqsEncryptKey());
  expectRoomRunFails(host, *query, "room look-up");
}

INSTANTIATE_TEST_SUITE_P(Modes, HostileRoomQueryServer, ::testing::ValuesIn(peers::allHostileRoomModes()),
                         [](const auto& info) {
                           std::string name = peers::nameOf(info.param);
                           std::erase(name, '-');
                           return name;
                         });

class HostileChatServer : public ::testing::TestWithParam<peers::HostileRoomMode> {};

TEST_P(HostileChatServer, ClientEndsInTimeWithoutEnteringTheRoom) {
  peers::PeerHost host;
  peers::addRoomPeers(host);
  peers::ChatServer* chat = nullptr;
  peers::RoomQueryServer* query = nullptr;
  for (const auto& peer : host.peers()) {
    if (auto* c = dynamic_cast<peers::ChatServer*>(peer.get())) chat = c;
    if (auto* q = dynamic_cast<peers::RoomQueryServer*>(peer.get())) query = q;
  }
  ASSERT_TRUE(chat && query);
  peers::makeHostile(*chat, GetParam(), STRU_CL_CAS_LOGIN_ROOM_RQ_V3::kMsgId,
                     RoomSignallingSettings::shared().casInitialEncryptKey());
  expectRoomRunFails(host, *query, "chat server login");
}

INSTANTIATE_TEST_SUITE_P(Modes, HostileChatServer, ::testing::ValuesIn(peers::allHostileRoomModes()),
                         [](const auto& info) {
                           std::string name = peers::nameOf(info.param);
                           std::erase(name, '-');
                           return name;
                         });

// The walk of the main job: every stop's snapshot written, the room entered and left. The run
// asks for the window where there is no display, so the same walk (over a minute) also shows that
// the window option then runs headless.
TEST(ClientWalk, TheWalkGoesFromTheSplashThroughARoomBackHomeAndRunsHeadlessWithoutADisplay) {
  testsupport::TempDir sandbox;
  // A bound for a loaded machine and the sanitizer builds (the walk takes 75 s on an idle one); the
  // walk ends the run by itself well before.
  const double seconds = 240;
  // A snapshot of an earlier run is cleared.
  const auto folder = sandbox.path() / "Documents" / "snapshots";
  fs::create_directories(folder);
  { std::ofstream(folder / "old.png") << "x"; }
  fs::permissions(sandbox.path(), fs::perms::owner_all);
  const auto run = runClient(sandbox.path(), {"--window", "--scale", "1", "--seconds", "240"}, true);
  expectCleanEnd(run, seconds);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "no display to open; running headless")) << run.out;
  EXPECT_TRUE(contains(run.out, "kuvkuv: the walk is done")) << run.out;
  EXPECT_FALSE(contains(run.out, " failed: ")) << run.out;
  EXPECT_FALSE(fs::exists(folder / "old.png"));
  for (const char* stop :
       {"01-splash",          "02-terms",          "03-login-reminder", "04-home",           "05-home-banner",
        "06-banner-link",     "07-banner-back",    "08-drawer",         "09-category",       "10-room",
        "11-room-controls",   "12-room-chat",      "13-chat-faces",     "14-chat-sent",      "15-audience",
        "16-audience-folded", "17-more",           "18-gift-gif",       "19-gift-puzzle",    "20-back-home",
        "21-notices",         "22-notice-details", "25-search",         "26-search-history", "27-browsing-history",
        "28-room-push"}) {
    const auto path = folder / (std::string(stop) + ".png");
    EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(contains(run.out, ": " + path.string())) << run.out;
  }
  EXPECT_TRUE(contains(run.out, "kuvkuv: entered the room")) << run.out;
  // Quiet by default: no log lines, no engine trace.
  EXPECT_FALSE(contains(run.out, " INFO ")) << run.out;
  EXPECT_FALSE(contains(run.out, "lnPackLen")) << run.out;

  // The walk met the store's road and logged in demo account 880002 last: a start again on the
  // sandbox is 880002's, whose recharge leads through the payment-mode chooser.
  EXPECT_TRUE(contains(run.out, "the store's coin list, the road of this account")) << run.out;
  const auto road = runClient(sandbox.path(), {"--window", "--chooser-road", "--scale", "1", "--seconds", "240"}, true);
  expectCleanEnd(road, seconds);
  EXPECT_EQ(road.exitCode, 0) << road.out;
  EXPECT_TRUE(contains(road.out, "kuvkuv: init answered: logged in, user 880002")) << road.out;
  EXPECT_TRUE(contains(road.out, "kuvkuv: the walk is done")) << road.out;
  EXPECT_FALSE(contains(road.out, " failed: ")) << road.out;
  for (const char* stop : {"01-road-home", "02-road-chooser", "03-road-amounts", "04-road-wallet-paid",
                           "05-road-phone-cards", "06-road-web-amounts", "07-road-web", "08-road-logged-out"}) {
    EXPECT_TRUE(fs::exists(folder / (std::string(stop) + ".png"))) << stop;
  }
  EXPECT_TRUE(fs::exists(folder / "01-splash.png")) << "the main walk's snapshots are kept";
}

TEST(ClientRoom, ARoomNamedOnTheCommandLineIsEnteredDirectly) {
  testsupport::TempDir sandbox;
  const auto run = runClient(sandbox.path(), {"--seconds", "10", "--room", "12345"});
  expectCleanEnd(run, 10);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "kuvkuv: entered the room")) << run.out;
  EXPECT_TRUE(contains(run.out, "kuvkuv: leaving the room")) << run.out;
  expectPrivateSandbox(sandbox.path());
}

// Once in a room named with --room, the main job buys coins from the room's recharge page: the store's payment
// (approved by script headless), the receipt accepted, the balance risen; the coin list and the
// success alert are drawn.
TEST(ClientRunBound, TheDemoRunBuysCoinsAndTheBalanceRises) {
  testsupport::TempDir sandbox;
  const double seconds = 20;
  const auto run = runClient(sandbox.path(), {"--seconds", "20", "--room", "12345"});
  expectCleanEnd(run, seconds);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_TRUE(contains(run.out, "products; balance 0 coins")) << run.out;
  EXPECT_TRUE(contains(run.out, "kuvkuv: coins: paid; the service accepted the receipt")) << run.out;
  EXPECT_TRUE(contains(run.out, "kuvkuv: coins: balance after: 4200 coins")) << run.out;
  for (const char* name : {"coinlist.png", "recharged.png"}) {
    EXPECT_TRUE(fs::exists(sandbox.path() / "Documents" / "snapshots" / name)) << name;
  }
  expectPrivateSandbox(sandbox.path());
}

TEST(ClientRoom, NoSuchRoomEndsTheRunAtOnce) {
  testsupport::TempDir sandbox;
  const auto run = runClient(sandbox.path(), {"--seconds", "60", "--room", "999999"});
  EXPECT_EQ(run.exitCode, 1) << run.out;
  // Failed on the room-query server's answer, not on the look-up's time-outs.
  EXPECT_TRUE(contains(run.out, "room look-up failed: the room-query server has no room 999999")) << run.out;
  EXPECT_LT(run.seconds, 40) << run.out;
}

TEST(ClientCommandLine, HelpListsEveryOptionOnStandardOutput) {
  const auto result = testsupport::runProcess({KUV_CLIENT_BINARY, "--help"});
  EXPECT_EQ(result.exitCode, 0);
  for (const char* option : {"--window", "--scale", "--seconds", "--room", "--base-url", "--verbose", "--help"}) {
    EXPECT_TRUE(contains(result.out, option)) << option << "\n" << result.out;
  }
}

TEST(ClientCommandLine, AnUnknownOptionOrAMissingValueSaysWhich) {
  testsupport::TempDir sandbox;
  auto run = runClient(sandbox.path(), {"--colour"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(contains(run.out, "unknown option \"--colour\"")) << run.out;
  run = runClient(sandbox.path(), {"--room"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_TRUE(contains(run.out, "--room needs a value")) << run.out;
}

TEST(ClientCommandLine, NoServiceAtTheBaseUrlEndsTheRunAtOnce) {
  testsupport::TempDir sandbox;
  const auto run = runClient(
      sandbox.path(),
      {"--base-url", "http://127.0.0.1:" + std::to_string(peers::HttpServicePeer::closedPort()), "--seconds", "60"});
  EXPECT_EQ(run.exitCode, 1) << run.out;
  EXPECT_TRUE(contains(run.out, "init failed: ")) << run.out;
  EXPECT_FALSE(contains(run.out, "init answered")) << run.out;
  EXPECT_LT(run.seconds, 30) << run.out;
}

}  // namespace
