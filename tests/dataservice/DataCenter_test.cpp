/*
 * Drives the request pipeline end to end against small servers on the local machine. A request
 * goes through the shared DataCenter to NetworkManager, which runs or queues it; its parser then
 * works on a worker thread, and the success or failure callback is recorded in a Caller on the
 * main thread. Callbacks arrive only while the test runs the main loop, hence the many waits.
 * DataCenter, NetworkManager and NetConfiguration are shared objects that outlive a single test.
 */
#include "dataservice/DataCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>

#include "PipelineFixture.h"
#include "dataservice/DataCaches.h"
#include "dataservice/HttpTimeOutScale.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/TokenManager.h"

using dstest::Caller;
using dstest::makeRequest;
using dstest::model;
using peers::HttpServicePeer;

namespace {

// Adds nothing to PipelineTest, from which the tests take the HTTP peer `service`, the switchable
// `network` and the `sandbox`.
class DataCenterTest : public dstest::PipelineTest {};

TEST_F(DataCenterTest, RequestCarriesTheCommonHeadersAndIsDeliveredOnceOnMain) {
  TokenManager::shareTokenManager().savingGuestId("10000012345", "1234");
  TokenManager::shareTokenManager().savingLoginToken("login-token", "meck-token", "old-token");
  // Comes after both savings, so that the id and tokens stored above are there to be put into the
  // common headers.
  NetConfiguration::sharedNetConfig().addRequestHeaderWithTokenAndKuvID();
  HttpServicePeer::Reply reply;
  reply.body = HttpServicePeer::envelope("0", "", R"({"x":"1"})");
  service.setReply("/a/b.do", reply);
  auto caller = std::make_shared<Caller>();
  const int32_t id = DataCenter::sharedDataCenter().sendRequestWithRequestItem(makeRequest(caller, url("/a/b.do")));
  // Accepted requests get a positive id; a refused one gets -1.
  EXPECT_GT(id, 0);
  ASSERT_TRUE(waitFor(caller, 1));
  ASSERT_EQ(caller->ok.size(), 1u);
  EXPECT_EQ(caller->offMain, 0);
  // The reply leads back to its request, so a caller with several requests can match the callback
  // to the id it was given.
  EXPECT_EQ(caller->ok[0]->requestItem->requestId, id);
  EXPECT_EQ(model(caller->ok[0])["x"], "1");
  EXPECT_EQ(caller->ok[0]->responseDict, nullptr);  // the caller's copy carries no reply

  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 1u);
  const auto& h = seen[0].headers;
  // For most names mere presence is checked; values are compared below where the test set them or
  // knows their form.
  for (const char* name : {"did", "network", "mobile", "version", "sv", "channel", "language", "oemid", "gs",
                           "kuvkuv_id", "authtoken", "meck"}) {
    EXPECT_TRUE(h.count(name)) << name;
  }
  EXPECT_EQ(h.at("network"), "wifi");
  EXPECT_EQ(h.at("kuvkuv_id"), "10000012345");
  EXPECT_EQ(h.at("did").size(), 32u);
  EXPECT_EQ(h.at("authtoken"), "login-token");
  EXPECT_EQ(h.at("meck"), "meck-token");
  EXPECT_FALSE(h.count("cookie"));

  // Nothing more arrives later.
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  // A condition that stays false keeps the main loop running for the full 100 ms, so a second
  // callback would have been counted by now. Later tests use the same wait before they check that
  // nothing came.
  EXPECT_EQ(caller->calls(), 1u);
}

TEST_F(DataCenterTest, EnvelopeVariantsOverTheWire) {
  // State "0" is success. State "301" passes the service's own message on to the caller, while
  // "500" replaces "X" with a general text. A body without a state, one that is not JSON and an
  // empty one are treated like "500".
  const struct {
    std::string body;
    int code;
    std::string info;
  } cases[] = {
      {R"({"state":"0","content":{"k":1}})", 0, "请求成功"},
      {R"({"state":"301","message":"X"})", -1000, "X"},
      {R"({"state":"500","message":"X"})", -1000, "服务器连接失败,请稍候重试"},
      {R"({"message":"X"})", -1000, "服务器连接失败,请稍候重试"},
      {"<html>garbage</html>", -1000, "服务器连接失败,请稍候重试"},
      {"", -1000, "服务器连接失败,请稍候重试"},
  };
  for (const auto& c : cases) {
    HttpServicePeer::Reply reply;
    reply.body = c.body;
    service.setReply("/e.do", reply);
    auto caller = std::make_shared<Caller>();
    DataCenter::sharedDataCenter().sendRequestWithRequestItem(makeRequest(caller, url("/e.do"), 1, 0));
    ASSERT_TRUE(waitFor(caller, 1)) << c.body;
    // The expected code picks the list, so a reply delivered through the wrong callback leaves
    // this list empty and fails the size check.
    const auto& got = c.code == 0 ? caller->ok : caller->failed;
    ASSERT_EQ(got.size(), 1u) << c.body;
    EXPECT_EQ(got[0]->returnCode, c.code) << c.body;
    EXPECT_EQ(got[0]->errorInfo, c.info) << c.body;
  }
}

TEST_F(DataCenterTest, TransportFailuresMapToReturnCodes) {
  const ScopedHttpTimeOutScale realTimeOuts(1);  // the slow reply must outlast its time-out
  peers::ClosingPeer closing;
  HttpServicePeer::Reply slow;
  // 2.5 seconds outlasts the time-out of 1 that the loop gives this request, which yields code -1.
  slow.delay = std::chrono::milliseconds(2500);
  service.setReply("/slow.do", slow);
  HttpServicePeer::Reply broken;
  // The status line has already arrived when the body breaks off, so the code stays 200 although
  // the request counts as failed.
  broken.truncate = true;
  service.setReply("/broken.do", broken);
  // Transport trouble gives negative codes of its own, -1 for a time-out and -2 for a refused
  // connection. The unsupported scheme gives 5, with the number itself as the text.
  const struct {
    std::string url;
    int code;
    std::string info;
  } cases[] = {
      {url("/slow.do"), -1, "您的网络不给力,请稍后再试"},
      {"http://127.0.0.1:" + std::to_string(HttpServicePeer::closedPort()) + "/x.do", -2,
       "客官抱歉,网络加载失败,请检查您的网络设置..."},
      // An empty reply is a break before any status: code 0, then the envelope refuses it.
      {"http://127.0.0.1:" + std::to_string(closing.port()) + "/x.do", -1000, "服务器连接失败,请稍候重试"},
      {url("/broken.do"), 200, "服务突然中断"},
      {"ftp://127.0.0.1/x.do", 5, "5"},
  };
  for (const auto& c : cases) {
    auto caller = std::make_shared<Caller>();
    auto item = makeRequest(caller, c.url, 1, 0);
    // Only the slow reply is meant to outlast its time-out; the others get time to spare on a busy machine.
    item->maxTimeOut = c.code == -1 ? 1 : 30;
    DataCenter::sharedDataCenter().sendRequestWithRequestItem(item);
    ASSERT_TRUE(waitFor(caller, 1)) << c.url;
    // Each case must land in the failure list, the one with code 200 included: the code alone does
    // not tell success from failure.
    ASSERT_EQ(caller->failed.size(), 1u) << c.url;
    EXPECT_EQ(caller->failed[0]->returnCode, c.code) << c.url;
    EXPECT_EQ(caller->failed[0]->errorInfo, c.info) << c.url;
  }
}

TEST_F(DataCenterTest, InvalidRequestAnswersMinusOneWithoutCallback) {
  auto caller = std::make_shared<Caller>();
  // Both refusals are reported through the return value at once, so the sender must check it: no
  // callback will follow.
  auto noUrl = makeRequest(caller, "");
  auto noParser = makeRequest(caller, url("/p.do"));
  noParser->parseMethod = nullptr;
  EXPECT_EQ(DataCenter::sharedDataCenter().sendRequestWithRequestItem(noUrl), -1);
  EXPECT_EQ(DataCenter::sharedDataCenter().sendRequestWithRequestItem(noParser), -1);
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(caller->calls(), 0u);
  EXPECT_EQ(service.requests().size(), 0u);
}

TEST_F(DataCenterTest, CancelAbortsTheRunningExchangeAndWaitingOnesWithoutCallback) {
  NetworkManager::sharedNetManager();
  HttpServicePeer::Reply slow;
  slow.delay = std::chrono::milliseconds(3000);
  service.setReply("/slow.do", slow);
  auto screen = std::make_shared<Caller>();
  auto other = std::make_shared<Caller>();
  auto& center = DataCenter::sharedDataCenter();
  center.sendRequestWithRequestItem(makeRequest(screen, url("/slow.do")));
  // Waits until the service has seen the request, so that the cancel hits a running exchange and
  // not one still to be sent.
  ASSERT_TRUE(dstest::runMainUntil([&] { return service.requestCount("/slow.do") == 1; }));
  center.cancelDataRequest(screen);
  // The aborted exchange leaves the scheduler long before the service would answer.
  EXPECT_TRUE(dstest::runMainUntil([&] { return NetworkManager::sharedNetManager().loadingCount() == 0; },
                                   std::chrono::milliseconds(2000)));
  // A request of another target, sent after the cancel, shows that the scheduler still works and
  // that the cancel was confined to `screen`.
  center.sendRequestWithRequestItem(makeRequest(other, url("/fast.do")));
  ASSERT_TRUE(waitFor(other, 1));
  EXPECT_EQ(other->ok.size(), 1u);
  EXPECT_EQ(screen->calls(), 0u);
}

TEST_F(DataCenterTest, CancelAfterTheReplyArrivedStillGivesNoCallback) {
  auto screen = std::make_shared<Caller>();
  auto item = makeRequest(screen, url("/c.do"));
  // The parser runs on the worker; the screen cancels before the hop to the main thread.
  item->parseMethod = [](const ResponsePtr& r) {
    // Sets the flag at the last moment before delivery. A check made just when the reply arrives
    // would miss it, so delivery has to look at the flag again.
    r->requestItem->isCancelled = true;
    dstest::storeDataParser(r);
  };
  DataCenter::sharedDataCenter().sendRequestWithRequestItem(item);
  // Both conditions are needed: a loading count of 0 could also mean that the request has not
  // started.
  dstest::runMainUntil(
      [&] { return service.requestCount("/c.do") == 1 && NetworkManager::sharedNetManager().loadingCount() == 0; });
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(screen->calls(), 0u);
}

TEST_F(DataCenterTest, ATargetThatHasGoneGetsNothing) {
  auto screen = std::make_shared<Caller>();
  std::weak_ptr<Caller> weak = screen;
  int calls = 0;
  auto item = makeRequest(screen, url("/g.do"));
  // Counts in a local variable instead of the Caller, so a callback made after the Caller is gone
  // would still be noticed.
  item->requestSuccessSEL = [&](const ResponsePtr&) { ++calls; };
  DataCenter::sharedDataCenter().sendRequestWithRequestItem(item);
  // Drops the test's strong reference while the request is under way; the pending request must not
  // depend on its target staying alive.
  screen.reset();
  dstest::runMainUntil(
      [&] { return service.requestCount("/g.do") == 1 && NetworkManager::sharedNetManager().loadingCount() == 0; });
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(calls, 0);
}

TEST_F(DataCenterTest, EqualRequestsOfOneTargetAreMerged) {
  HttpServicePeer::Reply slow;
  // The delay keeps the first GET unfinished while the others are sent, since merging needs a
  // request that is still pending.
  slow.delay = std::chrono::milliseconds(300);
  service.setDefaultReply(slow);
  auto& center = DataCenter::sharedDataCenter();
  auto screen = std::make_shared<Caller>();
  auto otherScreen = std::make_shared<Caller>();
  auto first = makeRequest(screen, url("/list.do"));
  first->paramDict = StringDict{{"page", "1"}};
  auto second = makeRequest(screen, url("/list.do"));
  // The page differs from the first request, yet both get the same id: target and address decide
  // about merging here, and paramDict does not.
  second->paramDict = StringDict{{"page", "2"}};
  const int32_t a = center.sendRequestWithRequestItem(first);
  const int32_t b = center.sendRequestWithRequestItem(second);
  // The same address for another target gets an id and an exchange of its own.
  const int32_t c = center.sendRequestWithRequestItem(makeRequest(otherScreen, url("/list.do")));
  auto postA = makeRequest(screen, url("/post.do"), 2);
  postA->postParamDict = StringDict{{"k", "v"}};
  auto postB = makeRequest(screen, url("/post.do"), 2);
  // Target, address and form are equal, but POSTs are not merged, so each one reaches the service.
  postB->postParamDict = StringDict{{"k", "v"}};
  const int32_t p = center.sendRequestWithRequestItem(postA);
  const int32_t q = center.sendRequestWithRequestItem(postB);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(p, q);
  ASSERT_TRUE(waitFor(screen, 3));
  ASSERT_TRUE(waitFor(otherScreen, 1));
  EXPECT_EQ(screen->calls(), 3u);  // the merged GET once, the two POSTs
  // One exchange for the merged pair and one for the other screen.
  EXPECT_EQ(service.requestCount("/list.do"), 2u);
  EXPECT_EQ(service.requestCount("/post.do"), 2u);
}

TEST_F(DataCenterTest, WidthFollowsTheNetworkAndBoundsConcurrency) {
  network.setStatus(platform::NetworkStatus::ReachableViaWWAN);
  // The new status reaches the manager through the main loop, so the width has to be awaited
  // before requests are sent.
  ASSERT_TRUE(dstest::runMainUntil([] { return NetworkManager::sharedNetManager().maxThreadCount() == 4; }));
  EXPECT_EQ(NetConfiguration::sharedNetConfig().commonRequestHeaders().valueOr("network"), "3G");
  HttpServicePeer::Reply slow;
  slow.delay = std::chrono::milliseconds(300);
  service.setDefaultReply(slow);
  auto caller = std::make_shared<Caller>();
  for (int i = 0; i < 6; ++i) {
    DataCenter::sharedDataCenter().sendRequestWithRequestItem(
        makeRequest(caller, url("/w" + std::to_string(i) + ".do")));
  }
  // Six requests at a width of 4 leave two waiting. The 300 ms delay keeps the first four busy
  // while this is read.
  EXPECT_EQ(NetworkManager::sharedNetManager().waitingCount(), 2u);
  ASSERT_TRUE(waitFor(caller, 6));
  EXPECT_EQ(caller->ok.size(), 6u);
  EXPECT_EQ(service.maxConcurrent(), 4);
  // The waiting list is served oldest first.
  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 6u);
  // The last two requests start as slots come free at nearly the same time, so they may arrive in
  // either order; /w5.do just has to be one of them.
  EXPECT_EQ(seen[5].path == "/w5.do" || seen[4].path == "/w5.do", true);

  // Without a network the width goes to 10, and on Wi-Fi to 8.
  network.setStatus(platform::NetworkStatus::NotReachable);
  EXPECT_TRUE(dstest::runMainUntil([] { return NetworkManager::sharedNetManager().maxThreadCount() == 10; }));
  network.setStatus(platform::NetworkStatus::ReachableViaWiFi);
  EXPECT_TRUE(dstest::runMainUntil([] { return NetworkManager::sharedNetManager().maxThreadCount() == 8; }));
}

TEST_F(DataCenterTest, QueryAndFormValuesArePercentEncoded) {
  auto& center = DataCenter::sharedDataCenter();
  auto caller = std::make_shared<Caller>();
  // Holds the characters that have a meaning in a query or form, and a non-ASCII one, so a missed
  // escape would split or change the value.
  const std::string tricky = "a&b=c#d+e%f g/中";
  auto get = makeRequest(caller, url("/q.do"), 1, 0);
  get->paramDict = StringDict{{"pwd", tricky}, {"k&=", "v"}};
  center.sendRequestWithRequestItem(get);
  auto post = makeRequest(caller, url("/f.do"), 2);
  post->postParamDict = StringDict{{"nick", tricky}};
  center.sendRequestWithRequestItem(post);
  auto bare = makeRequest(caller, url("/bare.do?x=1"), 2);
  // The address already has a query and no form is set, which is the case where the method changes
  // on the way out.
  center.sendRequestWithRequestItem(bare);
  ASSERT_TRUE(waitFor(caller, 3));
  // The three requests may overlap, so they are told apart by path and not by order of arrival.
  for (const auto& s : service.requests()) {
    if (s.path == "/q.do") {
      EXPECT_EQ(s.method, "GET");
      EXPECT_EQ(s.params.at("pwd"), tricky);
      EXPECT_EQ(s.params.at("k&="), "v");
      // An unescaped "&" in a key or value would have produced further parameters.
      EXPECT_EQ(s.params.size(), 2u);
    } else if (s.path == "/f.do") {
      EXPECT_EQ(s.method, "POST");
      EXPECT_EQ(s.params.at("nick"), tricky);
    } else {
      EXPECT_EQ(s.method, "GET");  // a POST without form or file goes out as a GET
      EXPECT_EQ(s.query, "x=1");
    }
  }
  // The space becomes %20, not "+", and the last character becomes its three UTF-8 bytes E4 B8 AD.
  // The pairs keep the order in which they were listed: sorted, the key starting with "k" would
  // come first.
  EXPECT_EQ(get->finalRequestUrl, url("/q.do") + "?pwd=a%26b%3Dc%23d%2Be%25f%20g%2F%E4%B8%AD&k%26%3D=v");
}

TEST_F(DataCenterTest, MultipartPostCarriesTheFile) {
  auto caller = std::make_shared<Caller>();
  auto post = makeRequest(caller, url("/up.do"), 2);
  post->postParamDict = StringDict{{"uid", "7"}};
  // The zero byte inside the data shows whether the content is carried by length and not as a C
  // string.
  post->setPOSTAttributesOfFileData({'P', 'N', 'G', 0, 1}, "face");
  DataCenter::sharedDataCenter().sendRequestWithRequestItem(post);
  ASSERT_TRUE(waitFor(caller, 1));
  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  // Compares just the start, because a boundary that differs between requests follows the type.
  EXPECT_EQ(seen[0].contentType.rfind("multipart/form-data", 0), 0u);
  // The length 5 is given explicitly; without it the string would end at the zero byte after
  // "PNG".
  EXPECT_EQ(seen[0].files.at("face"), std::string("PNG\0\1", 5));
  // The form field travels as a part of the same body, so the peer lists it under its name beside
  // the file.
  EXPECT_EQ(seen[0].files.at("uid"), "7");
}

}  // namespace

namespace {

TEST_F(DataCenterTest, DemoInitAnswerReplacesAndSavesTheConfiguration) {
  service.installDemoService({{"127.0.0.1", 4000, 1, "s1"}});
  auto caller = std::make_shared<Caller>();
  auto item = makeRequest(caller, url("/system/init.do"), 1, 0);
  item->parseMethod = [](const ResponsePtr& r) {
    // The configuration has to be taken here in the parser: the copy delivered to the caller has
    // no responseDict. A failed reply leaves the current configuration as it is.
    if (r->returnCode == 0) NetConfiguration::sharedNetConfig().saveInitDataWithDictionary(r->responseDict.get());
    dstest::storeDataParser(r);
  };
  DataCenter::sharedDataCenter().sendRequestWithRequestItem(item);
  ASSERT_TRUE(waitFor(caller, 1));
  ASSERT_EQ(caller->ok.size(), 1u);
  EXPECT_EQ(NetConfiguration::sharedNetConfig().configItem().base_url, service.baseUrl());
  // The shared store is bound to the sandbox of the first test of the process.
  if (::testing::UnitTest::GetInstance()->test_to_run_count() != 1) GTEST_SKIP() << "store check needs a fresh process";
  // Reached when this is the sole test run in the process, since the shared store otherwise points
  // into another test's sandbox.
  const auto db = sandbox.path() / "Library/UserInfo/DBCache/db_initconf";
  // The row may reach the file after the callback, so the file is polled with the outside tool
  // until both columns match.
  EXPECT_TRUE(dstest::runMainUntil([&] {
    return dstest::sqlite3Tool(db, "SELECT base_url || '|' || plat_tid_sina FROM InitConfigTable") ==
           service.baseUrl() + "|2229\n";
  }));
  EXPECT_EQ(dstest::sqlite3Tool(db, "SELECT count(*) FROM InitConfigTable"), "1\n");
}

}  // namespace

namespace {

TEST_F(DataCenterTest, AnUntrustedTlsPeerIsAConnectionFailure) {
  const auto dir = sandbox.path();
  const auto cert = (dir / "cert.pem").string();
  const auto key = (dir / "key.pem").string();
  const auto made =
      testsupport::runProcess({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                               "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
  ASSERT_EQ(made.exitCode, 0);
  HttpServicePeer tls(cert, key);
  auto caller = std::make_shared<Caller>();
  DataCenter::sharedDataCenter().sendRequestWithRequestItem(makeRequest(caller, tls.baseUrl() + "/t.do", 1, 0));
  ASSERT_TRUE(waitFor(caller, 1));
  ASSERT_EQ(caller->failed.size(), 1u);
  // The caller sees the same code as for a closed port.
  EXPECT_EQ(caller->failed[0]->returnCode, -2);
  EXPECT_EQ(tls.requestCount("/t.do"), 0u);  // nothing reached a peer that could not be verified
}

}  // namespace

namespace {

TEST_F(DataCenterTest, CancellingOneScreenLetsTheWaitingRequestsOfAnotherStart) {
  network.setStatus(platform::NetworkStatus::ReachableViaWWAN);
  ASSERT_TRUE(dstest::runMainUntil([] { return NetworkManager::sharedNetManager().maxThreadCount() == 4; }));
  HttpServicePeer::Reply slow;
  slow.delay = std::chrono::milliseconds(3000);
  service.setDefaultReply(slow);
  // B's two addresses answer without the delay, so B's progress depends on getting a slot and not
  // on the service.
  service.setReply("/b0.do", HttpServicePeer::Reply{});
  service.setReply("/b1.do", HttpServicePeer::Reply{});
  auto& center = DataCenter::sharedDataCenter();
  auto screenA = std::make_shared<Caller>();
  auto screenB = std::make_shared<Caller>();
  for (int i = 0; i < 4; ++i)
    center.sendRequestWithRequestItem(makeRequest(screenA, url("/a" + std::to_string(i) + ".do")));
  // The first four requests take all slots, so this one and B's two wait: the 3 checked below.
  center.sendRequestWithRequestItem(makeRequest(screenA, url("/a-waiting.do")));
  for (int i = 0; i < 2; ++i)
    center.sendRequestWithRequestItem(makeRequest(screenB, url("/b" + std::to_string(i) + ".do")));
  EXPECT_EQ(NetworkManager::sharedNetManager().waitingCount(), 3u);
  // All four exchanges must be on the wire before the cancel, so that their slots are freed by
  // aborting them.
  ASSERT_TRUE(dstest::runMainUntil([&] { return service.requests().size() == 4; }));
  center.cancelDataRequest(screenA);
  // B's two requests start as A's aborted exchanges free their slots, long before A's replies.
  ASSERT_TRUE(dstest::runMainUntil([&] { return screenB->calls() == 2; }, std::chrono::milliseconds(2500)));
  EXPECT_EQ(screenB->ok.size(), 2u);
  // Cancelling also takes A's queued request out of the waiting list, so it does not use a slot
  // that B needs.
  EXPECT_EQ(service.requestCount("/a-waiting.do"), 0u);
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(screenA->calls(), 0u);
}

}  // namespace

namespace {

// Lets a parser, which runs on the operation's thread, hold its operation until the main
// thread has done something. The wait is bounded so that a broken pipeline fails the test
// instead of hanging the worker.
struct Gate {
  // A promise can be fulfilled once; a second open() would throw. Each held operation therefore
  // needs a Gate of its own.
  std::promise<void> opened;
  // Initialised from `opened`, so it must stay declared after it. A shared future can be waited on
  // from a const method and more than once.
  std::shared_future<void> isOpen = opened.get_future().share();
  void open() { opened.set_value(); }
  void waitOpen() const { isOpen.wait_for(std::chrono::seconds(5)); }
};

// A parser that delivers, then keeps its operation running until the gate opens: the
// callback then runs on the main thread while the operation has not ended yet, which is
// the order that a busy worker thread gives at any time.
ResponseHandler deliverThenHold(const std::shared_ptr<Gate>& gate) {
  // The handler holds the gate by shared pointer, so the gate lives as long as a worker may still
  // be waiting on it.
  return [gate](const ResponsePtr& r) {
    // Delivery has to come before the wait: the callback opens the gate, so in the other order the
    // worker would sit out the full five seconds.
    dstest::storeDataParser(r);
    gate->waitOpen();
  };
}

TEST_F(DataCenterTest, ARequestSentAgainFromItsFailureCallbackReachesTheServiceAndIsAnsweredOnce) {
  HttpServicePeer::Reply refused;
  refused.status = 500;
  refused.body = R"({"state":"500","message":"busy"})";
  service.setReply("/retry.do", refused);
  auto& center = DataCenter::sharedDataCenter();
  auto screen = std::make_shared<Caller>();
  auto gate = std::make_shared<Gate>();
  auto retryId = std::make_shared<int32_t>(0);
  auto first = makeRequest(screen, url("/retry.do"), 1, 0);
  // Keeps the first operation running while its failure callback sends the retry. That is the
  // moment when the retry could wrongly be merged into a request that has already been delivered.
  first->parseMethod = deliverThenHold(gate);
  // The screen is held weakly: its recorded replies hold this request, which holds this callback.
  first->requestFailSEL = [&center, weakScreen = std::weak_ptr<Caller>(screen), gate, retryId,
                           record = first->requestFailSEL, retryUrl = url("/retry.do")](const ResponsePtr& r) {
    // `record` is the handler that makeRequest had installed, copied before it was replaced.
    // Calling it first puts this failure ahead of the retry's in the list.
    record(r);
    if (auto caller = weakScreen.lock()) {
      *retryId = center.sendRequestWithRequestItem(makeRequest(caller, retryUrl, 1, 0));
    }
    // Opened after the retry was sent, and also when the caller is gone, so the worker is released
    // either way.
    gate->open();
  };
  const int32_t firstId = center.sendRequestWithRequestItem(first);
  ASSERT_GT(firstId, 0);
  ASSERT_TRUE(waitFor(screen, 2));
  EXPECT_GT(*retryId, 0);
  EXPECT_NE(*retryId, firstId);  // a request of its own, not merged into the finished one
  EXPECT_EQ(service.requestCount("/retry.do"), 2u);
  ASSERT_EQ(screen->failed.size(), 2u);
  EXPECT_EQ(screen->failed[0]->requestItem->requestId, firstId);
  EXPECT_EQ(screen->failed[1]->requestItem->requestId, *retryId);
  EXPECT_EQ(screen->failed[1]->returnCode, -1000);
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(screen->calls(), 2u);
}

TEST_F(DataCenterTest, RetriesFromTheFailureCallbackOfAClosedPortEachCallBackOnce) {
  const std::string closedUrl = "http://127.0.0.1:" + std::to_string(HttpServicePeer::closedPort()) + "/x.do";
  auto& center = DataCenter::sharedDataCenter();
  auto screen = std::make_shared<Caller>();
  auto ids = std::make_shared<std::vector<int32_t>>();
  // Each attempt retries from its own failure callback until three retries were sent.
  std::function<RequestPtr()> attempt;
  // Captures `attempt` by reference so that it can call itself. The variable must outlive the
  // callbacks, which the wait for four failures below sees to.
  attempt = [&center, &attempt, screen, ids, closedUrl] {
    auto gate = std::make_shared<Gate>();
    auto item = makeRequest(screen, closedUrl, 1, 0);
    item->parseMethod = deliverThenHold(gate);
    item->requestFailSEL = [&center, &attempt, ids, gate, record = item->requestFailSEL](const ResponsePtr& r) {
      record(r);
      // The list holds 1, 2 and 3 ids at the first three failures, so each sends a retry; at the
      // fourth it holds 4 and the chain ends.
      if (ids->size() < 4) ids->push_back(center.sendRequestWithRequestItem(attempt()));
      gate->open();
    };
    return item;
  };
  // The first id is stored before the main loop runs again, so it is in the list when the first
  // failure callback reads the size.
  ids->push_back(center.sendRequestWithRequestItem(attempt()));
  ASSERT_TRUE(waitFor(screen, 4));
  ASSERT_EQ(ids->size(), 4u);
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  ASSERT_EQ(screen->failed.size(), 4u);
  EXPECT_EQ(screen->ok.size(), 0u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_GT((*ids)[i], 0);
    // Failures arrive in the order of sending, and each must belong to its own attempt: a retry
    // merged into its predecessor would repeat an id.
    EXPECT_EQ(screen->failed[i]->requestItem->requestId, (*ids)[i]);
    EXPECT_EQ(screen->failed[i]->returnCode, -2);
  }
}

TEST_F(DataCenterTest, AnEqualRequestSentWhileTheReplyIsParsedIsMergedAndCalledBackOnce) {
  auto& center = DataCenter::sharedDataCenter();
  auto screen = std::make_shared<Caller>();
  // Written by the worker and polled by the main thread, hence atomic.
  auto parsing = std::make_shared<std::atomic<bool>>(false);
  auto sent = std::make_shared<Gate>();
  auto first = makeRequest(screen, url("/m.do"), 1, 0);
  // The reply has arrived and its parser runs, but nothing is delivered yet.
  first->parseMethod = [parsing, sent](const ResponsePtr& r) {
    *parsing = true;
    // Holds the request between the arrival of its reply and its delivery until the equal one has
    // been sent.
    sent->waitOpen();
    dstest::storeDataParser(r);
  };
  const int32_t a = center.sendRequestWithRequestItem(first);
  // Sending the second request before the parser runs would test the ordinary merging of a request
  // still on the wire.
  ASSERT_TRUE(dstest::runMainUntil([&] { return parsing->load(); }));
  const int32_t b = center.sendRequestWithRequestItem(makeRequest(screen, url("/m.do"), 1, 0));
  sent->open();
  // Until its callback is delivered a request still takes in equal ones; the retry tests above
  // show that from the callback on it no longer does.
  EXPECT_EQ(a, b);
  ASSERT_TRUE(waitFor(screen, 1));
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(screen->calls(), 1u);
  // The second request was answered by the reply already in hand, without another exchange.
  EXPECT_EQ(service.requestCount("/m.do"), 1u);
}

}  // namespace
