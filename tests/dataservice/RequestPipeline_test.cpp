// The scheduler's finer points: the whole-URL escape, cancelling by id, requests whose
// answer nobody wants, merging beside a cancelled request, the network kind and its
// notice, the short time-out of the room-query server list, the test runs' factor on time-outs,
// and the reply's cookies.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <thread>

#include "CatalogueFixture.h"
#include "dataservice/CustomFormRequest.h"
#include "dataservice/HttpTimeOutScale.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/NetConfiguration.h"
#include "platform/NotificationCenter.h"

using dstest::Caller;
using dstest::makeRequest;
using peers::HttpServicePeer;

namespace {

class RequestPipeline : public dstest::CatalogueTest {
 protected:
  // Both accessors return process-wide objects, so whatever a test changes in them, such as the
  // queue width or a registered observer, outlives the test unless it is undone.
  NetworkManager& net() { return NetworkManager::sharedNetManager(); }
  DataCenter& center() { return DataCenter::sharedDataCenter(); }
  // Mobile network: the queue runs 4 requests at once.
  void narrowToFour() {
    // The new width is awaited rather than read at once: the main loop runs until the queue
    // reports 4, so a test starts sending only when the narrow queue is in force.
    network.setStatus(platform::NetworkStatus::ReachableViaWWAN);
    ASSERT_TRUE(dstest::runMainUntil([&] { return net().maxThreadCount() == 4; }));
  }
  // The network header and the width are the process's: a test that narrowed them leaves Wi-Fi
  // behind for the next test.
  void TearDown() override {
    // The width tells which network the test ended on: 4 on mobile, 8 on Wi-Fi. A test that kept 8
    // skips the switch and the wait. The switch goes before the base class's TearDown, while the
    // fixture is still whole.
    if (net().maxThreadCount() != 8) {
      network.setStatus(platform::NetworkStatus::ReachableViaWiFi);
      EXPECT_TRUE(dstest::runMainUntil([&] { return net().maxThreadCount() == 8; }));
    }
    dstest::CatalogueTest::TearDown();
  }
  // Replies are set by path without the query, so one call for "/slow.do" delays "/slow.do?n=0"
  // and "/slow.do?n=1" alike. Apart from the delay the reply keeps its defaults.
  void slowPath(const std::string& path, int ms) {
    HttpServicePeer::Reply slow;
    slow.delay = std::chrono::milliseconds(ms);
    service.setReply(path, slow);
  }
};

TEST(WholeUrlPass, ABarePercentIsEscapedAndAnEscapeIsKept) {
  // A percent sign counts as an escape only when two hex digits follow, in either case. In "%%41"
  // the first sign is followed by "%4", so it becomes "%25", while the second keeps its "41",
  // giving "%25%41". A character outside ASCII is escaped byte by byte: the three UTF-8 bytes of
  // the Chinese one become "%E4%B8%AD".
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"http://h/a?x=%41", "http://h/a?x=%41"},     {"http://h/a?x=%e4%B8", "http://h/a?x=%e4%B8"},
      {"http://h/a?x=100%", "http://h/a?x=100%25"}, {"http://h/a?x=%zz", "http://h/a?x=%25zz"},
      {"http://h/a?x=%4", "http://h/a?x=%254"},     {"http://h/a?x=%%41", "http://h/a?x=%25%41"},
      {"http://h/a b|c", "http://h/a%20b%7Cc"},     {"http://h/中", "http://h/%E4%B8%AD"},
  };
  for (const auto& c : cases) EXPECT_EQ(NetworkManager::escapeWholeUrl(c.in), c.out) << c.in;
}

TEST_F(RequestPipeline, AServerGivenUrlWithABarePercentReachesTheServiceWellFormed) {
  auto caller = std::make_shared<Caller>();
  // The sign after 100 is followed by "&n", which is no hex pair, so it is escaped; "%41" is a
  // whole escape and must not turn into "%2541".
  center().sendRequestWithRequestItem(makeRequest(caller, url("/p.do?rate=100%&name=%41")));
  ASSERT_TRUE(waitFor(caller, 1));
  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].query, "rate=100%25&name=%41");
  // Decoding at the service gives back the value the URL's author meant, which an unescaped
  // percent sign could not guarantee.
  EXPECT_EQ(seen[0].params.at("rate"), "100%");
  EXPECT_EQ(caller->ok.size(), 1u);
}

TEST_F(RequestPipeline, CancelByIdStopsAWaitingAndARunningRequestWithoutCallbacks) {
  narrowToFour();
  slowPath("/slow.do", 1500);
  auto busy = std::make_shared<Caller>();
  auto screen = std::make_shared<Caller>();
  std::vector<int32_t> running;
  // The first of the four belongs to "screen" and the other three to "busy", so after the
  // cancellations "busy" must still get exactly three answers.
  for (int i = 0; i < 4; ++i) {
    // Distinct URLs: equal requests of one target would be merged.
    running.push_back(center().sendRequestWithRequestItem(
        makeRequest(i == 0 ? screen : busy, url("/slow.do?n=" + std::to_string(i)))));
  }
  // All four slots are taken, so this fifth request has to wait. The item is kept in order to read
  // its cancelled flag later.
  auto waitingItem = makeRequest(screen, url("/waiting.do"));
  const int32_t waiting = center().sendRequestWithRequestItem(waitingItem);
  ASSERT_EQ(net().waitingCount(), 1u);
  // The running request must be cancelled in the middle of its exchange. Seeing all four at the
  // service proves they have started, and the delay of 1500 ms leaves time to cancel before an
  // answer comes.
  ASSERT_TRUE(dstest::runMainUntil([&] { return service.requestCount("/slow.do") == 4; }));

  center().cancelDataRequestWithRequestID(waiting);
  EXPECT_EQ(net().waitingCount(), 0u);
  EXPECT_TRUE(waitingItem->isCancelled);
  center().cancelDataRequestWithRequestID(running[0]);

  ASSERT_TRUE(waitFor(busy, 3));
  // The condition is false for good, so this just runs the main loop for 100 ms and gives a stray
  // late callback the chance to show up before the counts are read.
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(busy->ok.size(), 3u);
  // Both cancelled requests, the waiting one and the running one, belong to "screen", so a single
  // zero covers the two cases.
  EXPECT_EQ(screen->calls(), 0u);
  EXPECT_EQ(service.requestCount("/waiting.do"), 0u);  // never sent
}

TEST_F(RequestPipeline, ARequestThatNeedsNoResponseIsSentAndNeverCalledBack) {
  auto caller = std::make_shared<Caller>();
  auto item = makeRequest(caller, url("/fire.do"));
  item->needsResponse = false;
  // The request still gets a positive id, although nobody will be called back.
  EXPECT_GT(center().sendRequestWithRequestItem(item), 0);
  // There is no callback to wait for, so the end is read from the outside: the service has seen
  // the request, and nothing is loading or waiting any more.
  ASSERT_TRUE(dstest::runMainUntil(
      [&] { return service.requestCount("/fire.do") == 1 && net().loadingCount() == 0 && net().waitingCount() == 0; }));
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(caller->calls(), 0u);
}

// Four slots are filled, one of them by "/m.do", which is then marked as cancelled. An equal
// request joining it would share its fate and stay unanswered, so the second one must get a place
// of its own in the queue, and the third must join the second.
TEST_F(RequestPipeline, AnEqualRequestIsNotMergedIntoACancelledOneButIntoTheWaitingOne) {
  narrowToFour();
  slowPath("/slow.do", 1000);
  slowPath("/m.do", 1000);
  auto busy = std::make_shared<Caller>();
  auto screen = std::make_shared<Caller>();
  // These three and the first "/m.do" make four, so the next request is certain to wait.
  for (int i = 0; i < 3; ++i) {
    center().sendRequestWithRequestItem(makeRequest(busy, url("/slow.do?n=" + std::to_string(i))));
  }
  auto cancelled = makeRequest(screen, url("/m.do"));
  const int32_t first = center().sendRequestWithRequestItem(cancelled);
  ASSERT_TRUE(dstest::runMainUntil([&] { return service.requestCount("/m.do") == 1; }));
  cancelled->isCancelled = true;  // cancelled, its exchange still running: it stays listed as loading
  // The probe is not sent. It shows that the queues look for an equal request, not for the same
  // object, and that a cancelled entry is still found while its exchange runs.
  auto probe = makeRequest(screen, url("/m.do"));
  EXPECT_TRUE(net().isRequestInLoadingQueue(probe));
  EXPECT_FALSE(net().isRequestInWaitingQueue(probe));

  const int32_t second = center().sendRequestWithRequestItem(makeRequest(screen, url("/m.do")));
  EXPECT_NE(second, first);
  EXPECT_TRUE(net().isRequestInWaitingQueue(probe));  // all four slots are taken
  const int32_t third = center().sendRequestWithRequestItem(makeRequest(screen, url("/m.do")));
  // A merged request gets the id of the one it joined, and the waiting count below stays at 1.
  EXPECT_EQ(third, second);
  EXPECT_EQ(net().waitingCount(), 1u);

  ASSERT_TRUE(waitFor(screen, 1));
  ASSERT_TRUE(waitFor(busy, 3));
  dstest::runMainUntil([] { return false; }, std::chrono::milliseconds(100));
  // Three requests were sent for "screen" but one callback arrives: the first was cancelled, and
  // the second and third share an answer. The service likewise sees two exchanges, the cancelled
  // one and the merged one.
  EXPECT_EQ(screen->calls(), 1u);
  EXPECT_EQ(screen->ok.at(0)->requestItem->requestId, second);
  EXPECT_EQ(service.requestCount("/m.do"), 2u);
  EXPECT_FALSE(net().isRequestInLoadingQueue(probe));
}

TEST_F(RequestPipeline, PostedNotificationsReachObserversHereOrOnTheMainThread) {
  int direct = 0;
  int onMain = 0;
  auto& notes = platform::NotificationCenter::defaultCenter();
  // The sender's address picks the counter, and the thread picks the amount: 1 on the main thread,
  // 100 elsewhere. A final value of 1 therefore means one delivery on the right thread, while 2
  // would be a double delivery and 100 the wrong thread.
  notes.addObserver(this, "PipelineNote", nullptr, [&](const platform::Notification& n) {
    (n.sender == &direct ? direct : onMain) += Dispatch::isMainThread() ? 1 : 100;
  });
  platform::Notification note;
  note.name = "PipelineNote";
  note.sender = &direct;
  NetworkManager::postNotification(note);
  EXPECT_EQ(direct, 1);
  note.sender = &onMain;
  // The thread takes its own copy of the notification and is joined at once, so the post has been
  // made by the next line. The counter must still be 0 there, because delivery waits for the main
  // loop to run.
  std::thread([note] { NetworkManager::postNotificationOnMainThread(note); }).join();
  EXPECT_EQ(onMain, 0);  // never inline
  ASSERT_TRUE(dstest::runMainUntil([&] { return onMain != 0; }));
  EXPECT_EQ(onMain, 1);
  // The observer holds references to the local counters, so it has to be removed before they go
  // out of scope.
  notes.removeObserver(this);
}

TEST_F(RequestPipeline, TheNetworkHeaderHoldsTheNewKindWhenTheChangeIsAnnounced) {
  struct Step {
    platform::NetworkStatus status;
    const char* header;
  };
  // Each step differs from the one before, so each brings a change to announce. The last is Wi-Fi,
  // the state the next test expects.
  const Step steps[] = {{platform::NetworkStatus::ReachableViaWWAN, "3G"},
                        {platform::NetworkStatus::NotReachable, ""},
                        {platform::NetworkStatus::ReachableViaWiFi, "wifi"}};
  std::vector<std::string> seen;
  // The header is read inside the observer, at the moment of the announcement. Were it updated
  // only after the notice, the previous kind would be recorded here. The fallback "?" tells a
  // missing header from the empty one expected without a network.
  platform::NotificationCenter::defaultCenter().addObserver(
      this, NetEnvironmentChangedNotification, nullptr, [&](const platform::Notification&) {
        seen.push_back(NetConfiguration::sharedNetConfig().commonRequestHeaders().valueOr("network", "?"));
      });
  for (const auto& step : steps) {
    SCOPED_TRACE(step.header);
    seen.clear();
    network.setStatus(step.status);
    ASSERT_TRUE(dstest::runMainUntil([&] { return !seen.empty(); }));
    // One change may be announced more than once; whatever the number, no notice may show the old
    // kind.
    for (const auto& header : seen) EXPECT_EQ(header, step.header);
  }
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

TEST_F(RequestPipeline, TheNetworkIsUsableWithWiFiOrAnInternetRoute) {
  using S = platform::NetworkStatus;
  // The internet route and Wi-Fi are set apart from each other, and either one is enough. The
  // third row is the telling one: judged by the internet route alone, it would be unusable.
  const struct {
    S internet;
    S wifi;
    bool usable;
  } cases[] = {
      {S::ReachableViaWiFi, S::ReachableViaWiFi, true},
      {S::ReachableViaWWAN, S::NotReachable, true},
      {S::NotReachable, S::ReachableViaWiFi, true},  // Wi-Fi joined, whatever the internet route says
      {S::NotReachable, S::NotReachable, false},
  };
  for (const auto& c : cases) {
    network.setStatus(c.internet, c.wifi);
    EXPECT_EQ(net().checkNetIsEnable(), c.usable) << static_cast<int>(c.internet) << "/" << static_cast<int>(c.wifi);
    // The data centre must give the same answer as the network manager for every row.
    EXPECT_EQ(center().checkNetIsEnable(), c.usable);
  }
}

// The room-query server list waits 3 s: a service that takes 3.5 s is a time-out (-1), where
// the usual 10 s would have let its answer through.
TEST_F(RequestPipeline, TheRoomQueryServerListTimesOutAfterThreeSeconds) {
  // Other runs may stretch time-outs by a factor, and even a factor of 2 would turn 3 s into 6 s
  // and let the reply in. The scope pins the factor to 1 and puts the former one back at the end.
  const ScopedHttpTimeOutScale realTimeOuts(1);
  HttpServicePeer::Reply late;
  late.delay = std::chrono::milliseconds(3500);
  // The body is a well-formed list, so lateness is the only thing that can make this request fail.
  late.body = envelope(R"({"cqs":[{"ip":"127.0.0.1","port":"1","isp_type":"1","id":"1"}]})");
  service.setReply("/system/getserver.do", late);
  auto caller = std::make_shared<Caller>();
  // No time-out is passed here; the 3 checked below on the item is set by the request itself.
  LiveRoomRequests::sendCqsAddrListRequestWithTarget(caller, okOf(caller), failOf(caller));
  ASSERT_TRUE(waitFor(caller, 1));
  ASSERT_EQ(caller->failed.size(), 1u);
  EXPECT_EQ(caller->failed[0]->returnCode, -1);
  EXPECT_EQ(caller->failed[0]->requestItem->maxTimeOut, 3);
}

// The test runs' factor on time-outs: bounded to 1..100, and it stretches the time-out of a
// running exchange, so that the same late reply fails at the request's own time-out and passes
// once the factor is raised; the scope puts the previous factor back.
TEST(HttpTimeOutScaleTest, TheFactorIsBoundedAndScalesMilliseconds) {
  // The rows below call set() directly, which undoes nothing. This outer scope restores the factor
  // that was in force before the test.
  const ScopedHttpTimeOutScale outer(1);
  const struct {
    double set;
    double factor;
    int64_t scaledThreeSeconds;
  } cases[] = {{10, 10, 30000}, {0.5, 1, 3000}, {0, 1, 3000}, {-2, 1, 3000}, {1000, 100, 300000}, {2.5, 2.5, 7500}};
  for (const auto& c : cases) {
    HttpTimeOutScale::set(c.set);
    EXPECT_EQ(HttpTimeOutScale::factor(), c.factor) << c.set;
    EXPECT_EQ(HttpTimeOutScale::scaled(3000), c.scaledThreeSeconds) << c.set;
  }
  // NaN compares false with everything, so a plain range check could let it through; it has to end
  // up as 1.
  HttpTimeOutScale::set(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(HttpTimeOutScale::factor(), 1);
  // Zero milliseconds come out as 1, not as 0.
  EXPECT_EQ(HttpTimeOutScale::scaled(0), 1);
  {
    const ScopedHttpTimeOutScale inner(7);
    EXPECT_EQ(HttpTimeOutScale::factor(), 7);
  }
  EXPECT_EQ(HttpTimeOutScale::factor(), 1);
}

TEST_F(RequestPipeline, ARaisedTimeOutFactorLetsAReplyLaterThanTheRequestsTimeOutThrough) {
  slowPath("/late.do", 1500);
  // The reply takes 1.5 s and the request allows 1 s. With factor 1 the time-out comes first; with
  // factor 30 the limit is 30 s and the same reply arrives in time.
  for (const double factor : {1.0, 30.0}) {
    const ScopedHttpTimeOutScale scale(factor);
    auto caller = std::make_shared<Caller>();
    // The last argument is the cache policy; with 0 neither round leaves a stored reply behind.
    auto item = makeRequest(caller, url("/late.do"), 1, 0);
    item->maxTimeOut = 1;
    center().sendRequestWithRequestItem(item);
    ASSERT_TRUE(waitFor(caller, 1)) << factor;
    EXPECT_EQ(caller->ok.size(), factor > 1 ? 1u : 0u) << factor;
    EXPECT_EQ(caller->failed.size(), factor > 1 ? 0u : 1u) << factor;
  }
}

// A thread's requests to one host go over one kept connection; another thread has its own.
TEST_F(RequestPipeline, AThreadsNextRequestToTheSameHostReusesItsConnection) {
  for (const char* path : {"/keep/1.do", "/keep/2.do", "/keep/3.do"}) {
    auto request = CustomFormRequest::requestWithURL(url(path), 1, 10);
    // The exchange runs on the calling thread, so these three share the test's own thread and with
    // it one connection.
    request->startSynchronous();
    ASSERT_EQ(request->failure(), CustomFormRequest::Failure::None) << path;
  }
  std::thread([&] {
    auto request = CustomFormRequest::requestWithURL(url("/keep/other.do"), 2, 10);
    request->startSynchronous();
    EXPECT_EQ(request->failure(), CustomFormRequest::Failure::None);
  }).join();
  std::map<std::string, int> ports;
  // The remote port identifies a connection: requests with equal ports came over the same one.
  // Keying by path makes the check independent of the order of arrival.
  for (const auto& seen : service.requests()) ports[seen.path] = seen.remotePort;
  ASSERT_EQ(ports.size(), 4u);
  // Without a real port number here, the equalities below would also hold for ports that were not
  // recorded at all.
  EXPECT_NE(ports["/keep/1.do"], 0);
  EXPECT_EQ(ports["/keep/2.do"], ports["/keep/1.do"]);
  EXPECT_EQ(ports["/keep/3.do"], ports["/keep/1.do"]);
  EXPECT_NE(ports["/keep/other.do"], ports["/keep/1.do"]);
}

// A thread's exchanges share one transfer handle: nothing of a form POST with headers and cookies
// goes out with the plain GET after it.
TEST_F(RequestPipeline, AThreadsNextRequestCarriesNothingOfTheOneBefore) {
  // The order matters: the request that fills in the most goes first, so that anything left on the
  // shared handle would show up in the plain one.
  auto post = CustomFormRequest::requestWithURL(url("/form.do"), 1, 10);
  post->addPostDict(StringDict{{"field", "value"}});
  post->addRequestHeaderDict(StringDict{{"X-Extra", "1"}});
  post->addRequestCookieValue("c", "session", "127.0.0.1");
  post->startSynchronous();
  ASSERT_EQ(post->failure(), CustomFormRequest::Failure::None);
  auto get = CustomFormRequest::requestWithURL(url("/plain.do"), 2, 10);
  get->startSynchronous();
  ASSERT_EQ(get->failure(), CustomFormRequest::Failure::None);
  const auto seen = service.requests();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].params.at("field"), "value");
  // This proves that the extra header did go out; otherwise its absence from the second request
  // would mean nothing. The service lists header names in lower case.
  EXPECT_EQ(seen[0].headers.count("x-extra"), 1u);
  EXPECT_EQ(seen[1].method, "GET");
  EXPECT_EQ(seen[1].body, "");
  EXPECT_EQ(seen[1].headers.count("x-extra"), 0u);
  EXPECT_EQ(seen[1].headers.count("cookie"), 0u);
  EXPECT_EQ(seen[1].headers.count("content-type"), 0u);
  EXPECT_EQ(seen[1].remotePort, seen[0].remotePort);  // and over the same kept connection
}

TEST_F(RequestPipeline, ReplyCookiesByNameWithTheLaterOfTwoWinning) {
  HttpServicePeer::Reply withCookies;
  withCookies.headers = {{"Set-Cookie", "piccode=first; Path=/"},
                         {"Set-Cookie", "verify_code=v1; HttpOnly"},
                         {"Set-Cookie", "piccode=second; Path=/"}};
  service.setReply("/cookies.do", withCookies);
  auto request = CustomFormRequest::requestWithURL(url("/cookies.do"), 1, 10);
  request->startSynchronous();
  ASSERT_EQ(request->failure(), CustomFormRequest::Failure::None);
  // The dictionary holds names and values only; attributes such as Path and HttpOnly are dropped.
  // Three headers give two entries because "piccode" comes twice.
  const StringDict cookies = request->responseCookiesAsDictionary();
  EXPECT_EQ(cookies.size(), 2u);
  EXPECT_EQ(cookies.valueOr("piccode"), "second");
  EXPECT_EQ(cookies.valueOr("verify_code"), "v1");
  EXPECT_EQ(request->responseCookieValueForKey("piccode"), "second");
  EXPECT_EQ(request->responseCookieValueForKey("none"), "");
  EXPECT_EQ(request->responseCookieValueForKey(""), "");

  // Sent from the same thread, this request must not report the cookies of the exchange before it.
  auto plain = CustomFormRequest::requestWithURL(url("/plain.do"), 2, 10);
  plain->startSynchronous();
  EXPECT_EQ(plain->responseCookiesAsDictionary().size(), 0u);
}

TEST_F(RequestPipeline, RequestCookiesAreReplacedByNameAndSentOnlyToTheirDomain) {
  auto request = CustomFormRequest::requestWithURL(url("/c.do"), 1, 10);
  request->addRequestCookieValue("", "empty", "127.0.0.1");  // no value: nothing
  request->addRequestCookieValue("v", "", "127.0.0.1");      // no name: nothing
  request->addRequestCookieValue("old", "a", "127.0.0.1");
  request->addRequestCookieValue("new", "a", "127.0.0.1");          // replaces the first "a"
  request->addRequestCookieValue("x", "elsewhere", "example.com");  // another host's cookie
  // Mind the order: HTTPCookie takes the name first, while addRequestCookieValue takes the value
  // first.
  request->addRequestCookies({HTTPCookie{"b", "1", "127.0.0.1"}, HTTPCookie{"c", "bad;value", "127.0.0.1"}});
  request->addRequestCookies({HTTPCookie{"b", "2", "127.0.0.1"}});  // replaces "b" by name
  request->addRequestCookies({});
  // The four are "a", "elsewhere", "b" and "c". The empty list above added and cleared nothing,
  // and a replaced cookie counts once. Unfit or foreign cookies stay in this list and are left out
  // only when the header is built.
  ASSERT_EQ(request->requestCookies().size(), 4u);
  EXPECT_EQ(request->requestCookies()[0].value, "new");
  EXPECT_EQ(request->requestCookies()[0].path, "/");
  request->removeCookieForKey("missing");
  request->startSynchronous();
  ASSERT_EQ(request->failure(), CustomFormRequest::Failure::None);
  // "c" could break the header and stays out; "elsewhere" belongs to another host.
  EXPECT_EQ(service.requests().back().headers.at("cookie"), "a=new; b=2");

  // A new request begins with no cookies of its own, so nothing of the first one's list may appear
  // in its header.
  request = CustomFormRequest::requestWithURL(url("/c.do"), 2, 10);
  request->addRequestCookies({HTTPCookie{"a", "1", "127.0.0.1"}, HTTPCookie{"b", "2", "127.0.0.1"}});
  request->removeCookieForKey("a");
  request->startSynchronous();
  EXPECT_EQ(service.requests().back().headers.at("cookie"), "b=2");
}

}  // namespace
