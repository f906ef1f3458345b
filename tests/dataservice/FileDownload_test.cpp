// File downloads against a loopback server that honours byte ranges: whole files, resumed
// partial files, a changed server copy, a broken transfer and the queue's cancellation.
#include "dataservice/FileDownload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "dataservice/HttpTimeOutScale.h"
#include "peers/FileReply.h"
#include "peers/HttpServicePeer.h"
#include "platform/TestMainLoop.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A file that cannot be opened reads as an empty text, so comparing it with the non-empty body
// fails instead of passing unnoticed.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs a download on a thread of its own, as the queue does: the exchange's kept connection goes
// with the thread, so the loopback server does not wait for it when it stops.
FileDownloadResult runOnThread(const FileDownloadSpec& spec) {
  FileDownloadResult result;
  std::thread worker([&] { result = FileDownload(spec).run(); });
  // The join must come before the result is returned: the worker writes it through a reference to
  // this frame.
  worker.join();
  return result;
}

// Each test gets a fresh folder, its own loopback server and a ready spec. Neither the out nor the
// tmp folder exists at first, so a plain download also has to create them.
class FileDownloadTest : public ::testing::Test {
 protected:
  testsupport::TempDir dir;
  // What the service's handlers read is declared first: it outlives the service's threads.
  std::string body;
  // The quotes belong to the value, as in an HTTP entity tag, and are saved and sent back with it.
  std::string etag = "\"v2\"";
  peers::HttpServicePeer service;
  FileDownloadSpec spec;

  FileDownloadTest() {
    // The letters repeat every 26 bytes, so a piece joined at a wrong offset shows up unless the
    // error is a multiple of 26. Byte 1200 is c (8400 % 26 = 2) while the file starts with a.
    for (int i = 0; i < 5000; ++i) body += static_cast<char>('a' + (i * 7) % 26);
    spec.url = service.baseUrl() + "/gift/1203.zip";
    spec.destination = dir.path() / "out" / "1203.zip";
    spec.partial = dir.path() / "tmp" / "1203_2.zip.temp";
    service.setHandler("/gift/1203.zip",
                       [this](const peers::HttpServicePeer::Seen& r) { return peers::fileReply(r, body, etag); });
  }
  // Leaves what an interrupted download would: the first bytes and, in a file beside them, the
  // validator of the copy they came from. An empty validator writes no such file and does not
  // delete an existing one.
  void leavePartial(size_t bytes, const std::string& validator) {
    fs::create_directories(spec.partial.parent_path());
    std::ofstream(spec.partial, std::ios::binary) << body.substr(0, bytes);
    if (!validator.empty()) std::ofstream(spec.partial.string() + ".validator") << validator << "\n";
  }
  std::string lastHeader(const std::string& name) {
    const auto seen = service.requests();
    // A distinct text for no request at all keeps a check for an absent header, which expects an
    // empty text, from passing when the server was never asked.
    if (seen.empty()) return "(no request)";
    const auto it = seen.back().headers.find(name);
    return it == seen.back().headers.end() ? "" : it->second;
  }
};

TEST_F(FileDownloadTest, AWholeFileLandsAtItsDestinationAndNoPartialStays) {
  const auto result = runOnThread(spec);
  EXPECT_EQ(result.outcome, FileDownloadOutcome::kFinished) << result.reason;
  EXPECT_FALSE(result.resumed);
  EXPECT_EQ(readFile(spec.destination), body);
  EXPECT_FALSE(fs::exists(spec.partial));
  EXPECT_FALSE(fs::exists(spec.partial.string() + ".validator"));
  EXPECT_EQ(lastHeader("range"), "");
}

TEST_F(FileDownloadTest, APartialFileResumesOnlyWhenTheServersValidatorStillMatches) {
  struct Case {
    const char* validator;
    bool resumed;
    const char* range;
  };
  const Case cases[] = {
      {"\"v2\"", true, "bytes=1200-"},   // the same copy: the rest only
      {"\"v1\"", false, "bytes=1200-"},  // the file changed: the server sends it whole
      {"", false, ""},                   // bytes without a validator are not trusted
  };
  for (const auto& c : cases) {
    // Without this the file finished by the previous case could satisfy the check below.
    fs::remove_all(dir.path() / "out");
    // The partial file must be made again, since a finished download removes it together with its
    // validator. The last case depends on that removal, as it writes no validator itself.
    leavePartial(1200, c.validator);
    const auto result = runOnThread(spec);
    EXPECT_EQ(result.outcome, FileDownloadOutcome::kFinished) << c.validator << result.reason;
    EXPECT_EQ(result.resumed, c.resumed) << c.validator;
    // The range is sent for the outdated validator too: the client offers its 1200 bytes, numbered
    // 0 to 1199, and the server decides whether they still count.
    EXPECT_EQ(lastHeader("range"), c.range) << c.validator;
    EXPECT_EQ(readFile(spec.destination), body) << c.validator;
  }
}

TEST_F(FileDownloadTest, ABrokenTransferKeepsItsBytesAndTheNextDownloadGoesOnFromThem) {
  service.setHandler("/gift/1203.zip", [this](const peers::HttpServicePeer::Seen& r) {
    auto reply = peers::fileReply(r, body, etag);
    // Only a request without a range is cut short, so the first download breaks and the resuming
    // one can finish.
    if (r.headers.count("range") == 0) {
      reply.body = body.substr(0, 3000);
      reply.truncate = true;  // declares more than it sends, then drops the connection
    }
    return reply;
  });
  EXPECT_EQ(runOnThread(spec).outcome, FileDownloadOutcome::kFailed);
  EXPECT_FALSE(fs::exists(spec.destination));
  // The bytes stay in the partial file and nothing appears at the destination until the file is
  // whole. With bytes 0 to 2999 in hand, the next request starts at 3000.
  EXPECT_EQ(readFile(spec.partial), body.substr(0, 3000));
  const auto second = runOnThread(spec);
  EXPECT_EQ(second.outcome, FileDownloadOutcome::kFinished) << second.reason;
  EXPECT_TRUE(second.resumed);
  EXPECT_EQ(lastHeader("range"), "bytes=3000-");
  // If-Range makes the range conditional: the server sends just the rest if its copy still has
  // this tag, and the whole file otherwise.
  EXPECT_EQ(lastHeader("if-range"), etag);
  EXPECT_EQ(readFile(spec.destination), body);
}

TEST_F(FileDownloadTest, AServerErrorLeavesNoFile) {
  service.setHandler("/gift/1203.zip", [](const peers::HttpServicePeer::Seen&) {
    peers::HttpServicePeer::Reply reply;
    reply.status = 404;
    reply.body = "missing";
    return reply;
  });
  const auto result = runOnThread(spec);
  EXPECT_EQ(result.outcome, FileDownloadOutcome::kFailed);
  EXPECT_EQ(result.httpStatus, 404);
  EXPECT_FALSE(fs::exists(spec.destination));
  // The error page must not be kept as a partial file, or a later download could continue after
  // its bytes.
  EXPECT_FALSE(fs::exists(spec.partial));
}

TEST_F(FileDownloadTest, EveryRedirectHopIsHeldToTheAddressRuleBeforeItIsAsked) {
  // It differs from the fixture's server by its port, which is enough to make it another origin.
  peers::HttpServicePeer elsewhere;  // another origin, which the rule below refuses
  elsewhere.setHandler("/gift/1203.zip",
                       [this](const peers::HttpServicePeer::Seen& r) { return peers::fileReply(r, body, etag); });
  const auto redirect = [](const std::string& location) {
    peers::HttpServicePeer::Reply reply;
    reply.status = 302;
    reply.body = "moved";  // a redirect's own body is no part of the file
    reply.headers.emplace_back("Location", location);
    return reply;
  };
  service.setReply("/hop/home", redirect(service.baseUrl() + "/gift/1203.zip"));
  service.setReply("/hop/relative", redirect("/hop/home"));
  service.setReply("/hop/away", redirect(elsewhere.baseUrl() + "/gift/1203.zip"));
  // The first hop stays at home and the second leaves it, so a check of the first target alone
  // would let this one through.
  service.setReply("/hop/twice", redirect("/hop/away"));
  service.setReply("/hop/loop", redirect("/hop/loop"));
  // The trailing slash closes the port number: without it a rule for port 80 would also accept
  // port 8080. The prefix is captured by value, so the rule does not depend on a local text.
  spec.mayFetch = [home = service.baseUrl() + "/"](const std::string& url) { return url.rfind(home, 0) == 0; };
  struct Case {
    const char* path;
    FileDownloadOutcome outcome;
  };
  const Case cases[] = {
      {"/hop/home", FileDownloadOutcome::kFinished}, {"/hop/relative", FileDownloadOutcome::kFinished},
      {"/hop/away", FileDownloadOutcome::kFailed},   {"/hop/twice", FileDownloadOutcome::kFailed},
      {"/hop/loop", FileDownloadOutcome::kFailed},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir.path() / "out");
    spec.url = service.baseUrl() + c.path;
    const auto result = runOnThread(spec);
    EXPECT_EQ(result.outcome, c.outcome) << c.path << ": " << result.reason;
    if (c.outcome == FileDownloadOutcome::kFinished) {
      EXPECT_EQ(readFile(spec.destination), body) << c.path;
    } else {
      EXPECT_FALSE(fs::exists(spec.destination)) << c.path;
    }
  }
  EXPECT_EQ(elsewhere.requestCount("/gift/1203.zip"), 0u) << "a hop off the rule is never asked";
  // Six requests are the first one and five followed redirects, so an endless loop has to be given
  // up by then.
  EXPECT_LE(service.requestCount("/hop/loop"), 6u);
}

// A server that does not answer within the time-out: the download says it timed out, not that
// the transfer failed, and leaves no file.
TEST_F(FileDownloadTest, ATimedOutDownloadSaysSo) {
  service.setHandler("/gift/1203.zip", [this](const peers::HttpServicePeer::Seen& r) {
    auto reply = peers::fileReply(r, body, etag);
    reply.delay = 3s;  // the peer's thread sleeps it out before the test can end
    return reply;
  });
  spec.timeOutSeconds = 1;
  const ScopedHttpTimeOutScale realTimeOuts(1);  // the slow reply must outlast its time-out
  const auto result = runOnThread(spec);
  EXPECT_EQ(result.outcome, FileDownloadOutcome::kFailed);
  // The seconds in the text are those set in the spec.
  EXPECT_EQ(result.reason, "the transfer timed out after 1 s");
  EXPECT_FALSE(fs::exists(spec.destination));
}

TEST_F(FileDownloadTest, TheQueueReportsEachDownloadOnceOnTheMainThreadAndCancelsWhatWaits) {
  platform::TestMainLoop loop{platform::ClockMode::Real};
  service.setHandler("/gift/slow.zip", [this](const peers::HttpServicePeer::Seen& r) {
    auto reply = peers::fileReply(r, body, etag);
    // The delay keeps the first download under way while the queue is cancelled.
    reply.delay = 400ms;
    return reply;
  });
  // One download at a time, so the second and third are still waiting when the first is asked.
  FileDownloadQueue queue(1);
  std::vector<FileDownloadOutcome> outcomes;
  std::vector<std::string> reasons;
  for (int i = 0; i < 3; ++i) {
    // Each download needs its own destination and partial file, or they would write over one
    // another.
    FileDownloadSpec one = spec;
    one.url = service.baseUrl() + "/gift/slow.zip";
    one.destination = dir.path() / "out" / (std::to_string(i) + ".zip");
    one.partial = dir.path() / "tmp" / (std::to_string(i) + ".temp");
    // The callbacks arrive while this thread turns the main loop, so the two lists are filled
    // without a lock.
    queue.add(one, [&](const FileDownloadResult& r) {
      outcomes.push_back(r.outcome);
      reasons.push_back(r.reason);
    });
  }
  // Cancelling before the server has seen the first request could catch it still waiting, and then
  // no download would report the plain "cancelled".
  ASSERT_TRUE(loop.runUntil([&] { return service.requestCount("/gift/slow.zip") == 1; }, 60s));
  queue.cancelAllOperations();
  ASSERT_TRUE(loop.runUntil([&] { return outcomes.size() == 3; }, 60s));
  EXPECT_EQ(outcomes, std::vector<FileDownloadOutcome>(3, FileDownloadOutcome::kCancelled));
  EXPECT_EQ(service.requestCount("/gift/slow.zip"), 1u) << "the waiting two never asked";
  // The order in which the three reports arrive is not part of the check, only their texts.
  std::sort(reasons.begin(), reasons.end());
  EXPECT_EQ(reasons,
            (std::vector<std::string>{"cancelled", "cancelled before it started", "cancelled before it started"}));
  EXPECT_EQ(queue.operationCount(), 0);
}

}  // namespace
