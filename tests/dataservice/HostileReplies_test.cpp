// Replies a hostile or broken service may send: too deep, too large, the wrong kind of
// value, not JSON. None may crash the client, and none is kept in the response cache.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "PipelineFixture.h"
#include "dataservice/ConfigurationDataBase.h"
#include "dataservice/DataCaches.h"
#include "dataservice/DataParser.h"
#include "dataservice/JsonReading.h"
#include "dataservice/ReplyLimits.h"
#include "dataservice/ResponseCache.h"

namespace {

namespace fs = std::filesystem;
using dstest::Caller;
using dstest::makeRequest;
using peers::HttpServicePeer;

// A reply with `body`, changed by `change`.
template <class Change>
HttpServicePeer::Reply replyWith(std::string body, Change change) {
  HttpServicePeer::Reply reply;
  reply.body = std::move(body);
  // The body is already in place, so the change may adjust anything in the reply, including the
  // body.
  change(reply);
  return reply;
}
HttpServicePeer::Reply replyWith(std::string body) {
  return replyWith(std::move(body), [](HttpServicePeer::Reply&) {});
}

// Gives well-formed JSON of exactly this depth: nested(2) is [[]]. A refusal can then only be due
// to the depth or the size.
std::string nested(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// Restores the limits a test shortened.
struct LimitsGuard {
  // The limits are shared by the whole process, so a shortened one would reach later tests. The
  // destructor also runs when a failed assertion leaves the test early.
  ~LimitsGuard() { ReplyLimits::shared().restoreDefaults(); }
};

TEST(ReplyRefusalTest, EachBodyIsReadOrRefusedForItsReason) {
  const size_t depth = ReplyLimits::kDefaultMaxNestingDepth;
  // The deep objects are not valid JSON either, yet they count as too deep, so depth is judged
  // before syntax. Brackets inside a text are no levels; a scan that took the escaped quote for
  // the end of the text would count the 1000 braces after it.
  const struct {
    std::string name;
    std::string body;
    ReplyRefusal refusal;
  } cases[] = {
      {"at the depth limit", nested(depth), ReplyRefusal::kNone},
      {"one level deeper", nested(depth + 1), ReplyRefusal::kTooDeep},
      {"deep objects", std::string(depth + 1, '{').append("}"), ReplyRefusal::kTooDeep},
      {"100000 levels", "{\"a\":" + nested(100000) + "}", ReplyRefusal::kTooDeep},
      {"brackets inside a text", "{\"a\":\"" + std::string(1000, '[') + "\"}", ReplyRefusal::kNone},
      {"escaped quote keeps the text open", "{\"a\":\"\\\"" + std::string(1000, '{') + "\"}", ReplyRefusal::kNone},
      {"empty", "", ReplyRefusal::kEmpty},
      {"not UTF-8", "{\"a\":\"\xff\"}", ReplyRefusal::kNotUtf8},
      {"HTML", "<html>502</html>", ReplyRefusal::kNotJson},
      {"a bare text", "\"text\"", ReplyRefusal::kNotJson},
      {"cut short", "{\"state\":\"0\",\"content\":{", ReplyRefusal::kNotJson},
      {"trailing garbage", "{}x", ReplyRefusal::kNotJson},
  };
  for (const auto& c : cases) {
    // Parsing and refusalOf must name the same reason for the same body, and a description exists
    // exactly when there is a refusal.
    ReplyRefusal why = ReplyRefusal::kNone;
    const auto value = DataParser::parseOpenAPIResult(c.body, &why);
    EXPECT_EQ(why, c.refusal) << c.name;
    EXPECT_EQ(value.has_value(), c.refusal == ReplyRefusal::kNone) << c.name;
    EXPECT_EQ(DataParser::refusalOf(c.body), c.refusal) << c.name;
    EXPECT_EQ(DataParser::describe(c.refusal).empty(), c.refusal == ReplyRefusal::kNone) << c.name;
  }
}

TEST(ReplyRefusalTest, SizeLimitIsASetting) {
  LimitsGuard guard;
  const std::string body = "{\"a\":\"" + std::string(200, 'x') + "\"}";
  EXPECT_EQ(DataParser::refusalOf(body), ReplyRefusal::kNone);
  // The body has 208 bytes: 6 before the x run, 200 in it and 2 after. A limit of 207 refuses it
  // and 208 accepts it, so the limit itself is still allowed.
  ReplyLimits::shared().setMaxReplyBytes(body.size() - 1);
  EXPECT_EQ(DataParser::refusalOf(body), ReplyRefusal::kTooLarge);
  // The text names the limit in force, not the size of the body.
  EXPECT_NE(DataParser::describe(ReplyRefusal::kTooLarge).find(std::to_string(body.size() - 1)), std::string::npos);
  ReplyLimits::shared().setMaxReplyBytes(body.size());
  EXPECT_EQ(DataParser::refusalOf(body), ReplyRefusal::kNone);
}

TEST(JsonReadingWrongKindTest, ListsAndObjectsReadAsMissing) {
  const auto reply = nlohmann::ordered_json::parse(R"({"o":{"a":1},"l":[1,2],"e":[],"n":5})");
  // An empty list is no exception: like the filled one it reads as missing, with 0, false or an
  // empty text in place of a value.
  for (const char* key : {"o", "l", "e"}) {
    EXPECT_FALSE(JsonReading::whole(reply, key).has_value()) << key;
    EXPECT_EQ(JsonReading::text(reply, key), "") << key;
    EXPECT_FALSE(JsonReading::boolean(reply, key)) << key;
    EXPECT_EQ(JsonReading::integer(reply, key), 0) << key;
  }
  EXPECT_EQ(JsonReading::whole(reply, "n"), "5");  // numbers still read as their text
}

class HostileReplyTest : public dstest::PipelineTest {
 protected:
  // One GET that would be stored for 60 s (cache policy 2); its single answer.
  ResponsePtr fetch(const std::string& path, int policy = 2) {
    auto caller = std::make_shared<Caller>();
    auto item = makeRequest(caller, url(path), 1, policy);
    // With a lifetime set, a refused reply that is absent from the cache was kept out by the
    // refusal and not by a missing cache time.
    item->cacheSecond = 60;
    DataCenter::sharedDataCenter().sendRequestWithRequestItem(item);
    EXPECT_TRUE(waitFor(caller, 1));
    // Anything but exactly one answer gives null, so a caller has to check the pointer before
    // reading the response.
    if (caller->calls() != 1) return nullptr;
    return caller->ok.empty() ? caller->failed[0] : caller->ok[0];
  }
  bool stored(const std::string& path) { return ResponseCache::sharedCache().storedResponse(url(path)).has_value(); }
  // As a member it restores the limits after every test of this fixture, whichever way the test
  // ends.
  LimitsGuard guard;
};

TEST_F(HostileReplyTest, RefusedRepliesFailWithTheirReasonAndAreNeverStored) {
  // The limit is 262144 bytes. The deep body's 200000 brackets fit below it, so that reply is
  // refused for its depth, while the huge one, with over 1048576 bytes, is refused for its size.
  ReplyLimits::shared().setMaxReplyBytes(256 * 1024);
  const std::string huge = "{\"state\":\"0\",\"message\":\"" + std::string(1 << 20, 'x') + "\",\"content\":{}}";
  // Bodies that arrive but cannot be read end in -1000; those stopped for their size carry the
  // network manager's own code. In the UTF-8 case the byte c3 announces a second byte that 28
  // cannot be.
  const struct {
    std::string path;
    HttpServicePeer::Reply reply;
    int32_t code;
    std::string reason;
  } cases[] = {
      {"/deep.do", replyWith("{\"state\":\"0\",\"content\":" + nested(100000) + "}"), -1000, "nested deeper"},
      {"/html.do", replyWith("<html>oops</html>", [](auto& r) { r.contentType = "text/html"; }), -1000, "not a JSON"},
      {"/utf8.do", replyWith("{\"state\":\"0\",\"message\":\"\xc3\x28\"}"), -1000, "not UTF-8"},
      // Declared too long: refused before the body comes.
      {"/declared.do", replyWith(huge), NetworkManager::kReplyTooLargeCode, "too large"},
      // No declared length: cut off while it arrives.
      {"/chunked.do", replyWith(huge, [](auto& r) { r.chunked = true; }), NetworkManager::kReplyTooLargeCode,
       "too large"},
  };
  for (const auto& c : cases) {
    service.setReply(c.path, c.reply);
    auto response = fetch(c.path);
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->returnCode, c.code) << c.path;
    EXPECT_NE(response->failureReason.find(c.reason), std::string::npos) << c.path << ": " << response->failureReason;
    // Checked after the answer has come, and for each kind of refusal, because a stored bad reply
    // would be served again until it expired.
    EXPECT_FALSE(stored(c.path)) << c.path;
  }
  // The same path with a sound reply is stored as before.
  service.setReply("/deep.do", replyWith(HttpServicePeer::envelope("0", "", R"({"v":1})")));
  EXPECT_EQ(fetch("/deep.do")->returnCode, 0);
  EXPECT_TRUE(stored("/deep.do"));
}

TEST_F(HostileReplyTest, RedirectLoopAndTruncationAreNamed) {
  // The reply points back at its own path, so following it never reaches a body.
  service.setReply("/loop.do", replyWith("", [](auto& r) {
                     r.status = 302;
                     r.headers = {{"Location", "/loop.do"}};
                   }));
  // The envelope itself is sound; the connection drops before the declared length is reached, and
  // that alone makes the reply fail.
  service.setReply("/cut.do",
                   replyWith(HttpServicePeer::envelope("0", "", R"({"v":1})"), [](auto& r) { r.truncate = true; }));
  auto loop = fetch("/loop.do", 0);
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->returnCode, 9);
  EXPECT_NE(loop->failureReason.find("redirect loop"), std::string::npos) << loop->failureReason;
  auto cut = fetch("/cut.do", 0);
  ASSERT_TRUE(cut);
  // Only failure is required of the code here; the reason text is what tells a cut reply from
  // others.
  EXPECT_NE(cut->returnCode, 0);
  EXPECT_NE(cut->failureReason.find("mid-reply"), std::string::npos) << cut->failureReason;

  // A service that closes without a word.
  peers::ClosingPeer closing;
  // The closing peer listens on a port of its own, so the request is built by hand instead of
  // through fetch, which addresses the fixture's service.
  auto caller = std::make_shared<Caller>();
  DataCenter::sharedDataCenter().sendRequestWithRequestItem(
      makeRequest(caller, "http://127.0.0.1:" + std::to_string(closing.port()) + "/init.do", 1, 0));
  ASSERT_TRUE(waitFor(caller, 1));
  ASSERT_EQ(caller->failed.size(), 1u);
  EXPECT_EQ(caller->failed[0]->failureReason, "empty reply");
}

TEST_F(HostileReplyTest, AnErrorStatusIsNamedNotTheBodyItCarries) {
  // The status wins over whatever the body would be refused for: the 404 carries 5000 levels and
  // the 503 nothing, yet both are named by status. With status 200 the body is judged, and the
  // HTML is reported as malformed.
  const struct {
    int status;
    std::string body;
    std::string reason;
  } cases[] = {
      {500, "<html><body>Internal Server Error</body></html>", "HTTP status 500"},
      {503, "", "HTTP status 503"},
      {404, "{\"a\":" + nested(5000) + "}", "HTTP status 404"},
      {200, "<html><body>portal</body></html>", "malformed reply (not a JSON object or array)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // The statuses differ, so each case gets its own path and its own reply.
    const std::string path = "/status" + std::to_string(c.status) + ".do";
    service.setReply(path, replyWith(c.body, [&](auto& r) {
                       r.status = c.status;
                       r.contentType = "text/html";
                     }));
    auto response = fetch(path, 0);
    ASSERT_TRUE(response);
    EXPECT_NE(response->returnCode, 0);
    EXPECT_EQ(response->failureReason, c.reason);
  }
}

TEST_F(HostileReplyTest, AStoredReplyThatCannotBeReadIsDeletedWhenRead) {
  // A reply stored by an earlier client (or a damaged file) is read once, then gone.
  const std::string path = "/old.do";
  // Storing directly bypasses the checks made on arriving replies, which is the only way this test
  // can get such a body into the cache.
  ResponseCache::sharedCache().store(url(path), true, "{\"a\":" + nested(5000) + "}", {}, 200, 60);
  ASSERT_TRUE(stored(path));
  auto caller = std::make_shared<Caller>();
  DataCenter::sharedDataCenter().sendGetLocalCacheWithRequestItem(makeRequest(caller, url(path)));
  ASSERT_TRUE(dstest::runMainUntil([&] { return caller->calls() == 1; }));
  // The caller still gets one answer, and as a success with an empty list, so an unreadable stored
  // reply looks like a cache with nothing in it.
  ASSERT_EQ(caller->ok.size(), 1u);
  EXPECT_TRUE(caller->ok[0]->returnDataArray->empty());
  EXPECT_FALSE(stored(path));
}

TEST_F(HostileReplyTest, SandboxFilesArePrivate) {
  service.setReply("/kept.do", replyWith(HttpServicePeer::envelope("0", "", R"({"v":1})")));
  ASSERT_EQ(fetch("/kept.do")->returnCode, 0);
  // The store stays open during the walk, so its file is checked while in use.
  auto store = ConfigurationDataBase::make();
  ASSERT_TRUE(store->isOpen());
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(sandbox.path())) {
    struct stat st {};
    // lstat looks at the entry itself and does not follow a symbolic link. The walk lists what
    // lies below the sandbox folder, not that folder.
    ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
    // The mask keeps the set-user, set-group and sticky bits along with the permissions, so an
    // extra one of these fails the comparison too.
    const auto mode = st.st_mode & 07777;
    if (S_ISDIR(st.st_mode)) {
      EXPECT_EQ(mode, 0700u) << entry.path();
    } else {
      ++files;
      EXPECT_EQ(mode, 0600u) << entry.path();
    }
  }
  // Without a minimum the test would pass on an empty sandbox, where the loop checks nothing.
  EXPECT_GE(files, 3);  // the stored body, its headers and the init configuration store
}

}  // namespace
