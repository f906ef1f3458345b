// The room-query manager against the loopback HTTP service and room servers: server
// rotation, list refetch, time-outs on the virtual clock and the road to a chat server.
#include "signalling/CqsSessionManager.h"

#include <gtest/gtest.h>

#include "RoomSessionTestSupport.h"
#include "dataservice/ConfigurationItem.h"
#include "dataservice/NetConfiguration.h"
#include "dataservice/NetworkManager.h"
#include "dataservice/QVRoomItem.h"
#include "peers/ChatServer.h"
#include "peers/HttpServicePeer.h"
#include "peers/RoomQueryServer.h"
#include "platform/AppFolders.h"
#include "platform/FakeReachability.h"
#include "platform/Reachability.h"
#include "platform/TestMainLoop.h"
#include "support/TestSupport.h"

namespace {

using namespace std::chrono_literals;

std::string roomIdOf(const platform::Notification& n, const char* key) {
  const auto* room = n.value<std::shared_ptr<QVRoomItem>>(key);
  return room && *room ? (*room)->roomId.value_or("") : "<none>";
}

// Members are destroyed in reverse order, so the loop, the fake network and the HTTP service
// declared above the manager outlive it. Each test gets a fresh set, and request counts and
// notification counts therefore start at zero.
class CqsSessionManagerTest : public ::testing::Test {
 protected:
  // GoogleTest builds fixtures without arguments, so the default gives plain tests the real clock;
  // the virtual fixture below passes its own mode.
  explicit CqsSessionManagerTest(platform::ClockMode mode = platform::ClockMode::Real) : loop(mode) {}
  // The sandbox root has to be set before the directories are rebuilt, so that they land in this
  // test's temporary directory. The base URL is known only once the loopback service is running,
  // which is why it is configured here.
  void SetUp() override {
    platform::AppFolders::setSandboxRoot(dir.path());
    NetworkManager::sharedNetManager().rebuildRootDirectory();
    monitor = platform::Reachability::reachabilityForInternetConnection();
    monitor->startNotifier();
    ConfigurationItem config;
    config.base_url = service.baseUrl();
    NetConfiguration::sharedNetConfig().setConfigItem(config);
  }
  // The manager goes first, while the monitor, the loop and the service it works with are still
  // there.
  void TearDown() override {
    manager.reset();
    monitor->stopNotifier();
  }
  // Has to run before the first look-up or open of a test, because that is what triggers the list
  // fetch.
  void serveList(const std::vector<peers::HttpServicePeer::Server>& servers) { service.installDemoService(servers); }
  // Waiting runs the main loop, so notifications and socket events are delivered meanwhile. It
  // returns as soon as `pred` holds; the 60 s are only a ceiling for a test that fails.
  bool waitUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout = 60000ms) {
    return platform::RunLoop::main().runUntil(pred, timeout);
  }
  // Counted at the service, so a refetch that the manager does on its own shows up as well.
  size_t listFetches() const { return service.requestCount("/system/getserver.do"); }

  testsupport::TempDir dir;
  platform::TestMainLoop loop;
  platform::FakeReachability network{platform::NetworkStatus::ReachableViaWiFi};
  std::shared_ptr<platform::Reachability> monitor;
  peers::HttpServicePeer service;
  // Listens from construction on, so the counts cover the whole test and a notice that comes too
  // early is not missed.
  roomtest::NotificationLog log{
      {CqsSessionManagerRoomInfoGotNotification, CqsSessionManagerRoomInfoRequestFailNotification}};
  // Made together with the fixture, which is before SetUp() stores the base URL. The manager must
  // therefore not need that URL until a test asks it for something.
  std::shared_ptr<CqsSessionManager> manager = CqsSessionManager::make();
};

TEST_F(CqsSessionManagerTest, TheFourthFailedListFetchFailsThePendingRooms) {
  peers::HttpServicePeer::Reply refused;
  // Only the first envelope argument matters here: the operator test below passes "0" and gets a
  // list, while "1" makes the fetch count as failed.
  refused.body = peers::HttpServicePeer::envelope("1", "", "{}");
  service.setReply("/system/getserver.do", refused);
  manager->requestCasAddrWithRoomId("301");
  // The second room joins the fetch already under way. Both share one series of attempts, which is
  // why two failure notices go with 4 fetches and not with 8.
  manager->requestCasAddrWithRoomId("302");
  ASSERT_TRUE(waitUntil([&] { return log.count(CqsSessionManagerRoomInfoRequestFailNotification) == 2; }));
  EXPECT_EQ(listFetches(), 4u);
  // Giving up puts the counter back to 0, so a later look-up does not inherit the spent attempts.
  EXPECT_EQ(manager->cqsListRequstFailCount(), 0);
}

TEST_F(CqsSessionManagerTest, ListsWithoutAUsableServerCountAsFailedFetches) {
  // Ports that do not fit are left out; what remains is no server at all.
  serveList({{"127.0.0.1", 0, 0, "zero"}});
  manager->requestCasAddrWithRoomId("303");
  ASSERT_TRUE(waitUntil([&] { return log.count(CqsSessionManagerRoomInfoRequestFailNotification) == 1; }));
  // A reply that arrives intact but leaves an empty list uses up attempts just like a refused one:
  // four fetches, then the failure notice.
  EXPECT_EQ(listFetches(), 4u);
  EXPECT_EQ(manager->cqsListRequstFailCount(), 0);
}

TEST_F(CqsSessionManagerTest, ClosingForgetsPendingLookUpsAndTheSession) {
  // The deaf server lets the connection come up but never answers, so room 304 is still being
  // requested when the manager is closed.
  peers::RoomQueryServer deaf({});
  deaf.setDeaf(true);
  serveList({{"127.0.0.1", deaf.port(), 0, "a"}});
  manager->requestCasAddrWithRoomId("304");
  ASSERT_TRUE(waitUntil([&] { return manager->cqsSessionConnected(); }));
  // By the time the session reports itself connected, the room has moved from the waiting set to
  // the requesting set.
  ASSERT_EQ(manager->requestingCount(), 1u);
  manager->closeSessionManager();
  EXPECT_EQ(manager->cqsSession(), nullptr);
  EXPECT_EQ(manager->waitingCount() + manager->requestingCount(), 0u);
  EXPECT_FALSE(manager->connectCqsInProcessing());
  // The closed session's loss reaches nobody: no retry, no fail notice.
  platform::RunLoop::main().runUntil([] { return false; }, 300ms);
  // The predicate above never holds, so the loop ran for the full 300 ms and had the chance to
  // deliver anything the close left behind.
  EXPECT_EQ(log.count(CqsSessionManagerRoomInfoRequestFailNotification), 0u);
  EXPECT_EQ(manager->cqsSession(), nullptr);
}

TEST_F(CqsSessionManagerTest, LookUpsWithoutNetworkOrWithoutANumberFailOrAreIgnored) {
  // An id that is not a number is dropped at once: it is neither queued nor answered with a
  // failure notice, as the zero count further down confirms.
  manager->requestCasAddrWithRoomId("12a");
  manager->requestCasAddrWithRoomId("");
  EXPECT_EQ(manager->waitingCount(), 0u);
  network.setStatus(platform::NetworkStatus::NotReachable);
  // Blanks around the digits are accepted, and the notice carries the id exactly as the caller
  // passed it, so a caller can match it against its own string.
  manager->requestCasAddrWithRoomId(" 42 ");
  EXPECT_EQ(log.count(CqsSessionManagerRoomInfoRequestFailNotification), 0u);  // not before the call returns
  // The failure is delivered by the loop and not from inside the call, so callers never get the
  // notice while still in requestCasAddrWithRoomId().
  ASSERT_TRUE(waitUntil([&] { return log.count(CqsSessionManagerRoomInfoRequestFailNotification) == 1; }));
  EXPECT_EQ(roomIdOf(log.last(CqsSessionManagerRoomInfoRequestFailNotification),
                     CqsSessionManagerRoomInfoRequestFailNotificationItemKey),
            " 42 ");
  EXPECT_EQ(listFetches(), 0u);
}

TEST_F(CqsSessionManagerTest, ServersOfTheClientsOperatorAreKept) {
  struct Row {
    const char* isp;
    size_t kept;
  };
  // Operator 1 matches the servers on ports 1 and 3, so two are kept. Operator 3 matches none of
  // them, and then the whole list of three stays in use instead of an empty one.
  for (const Row& row : {Row{"1", 2}, Row{"3", 3}}) {
    peers::HttpServicePeer::Reply reply;
    reply.body = peers::HttpServicePeer::envelope(
        "0", "",
        std::string(R"({"isp_type":")") + row.isp +
            R"(","cqs":[{"address":"127.0.0.1","port":"1","ispType":"1"},{"address":"127.0.0.1","port":"2","ispType":"2"},)"
            R"({"address":"127.0.0.1","port":"3","ispType":"1"}]})");
    service.setReply("/system/getserver.do", reply);
    // A new manager for each row: a list left over from the first row would satisfy the wait below
    // before the second reply was read.
    auto fresh = CqsSessionManager::make();
    // Opening alone fetches the list; no room has to be asked for.
    fresh->openSessionManager();
    ASSERT_TRUE(waitUntil([&] { return !fresh->cqsList().empty(); }));
    EXPECT_EQ(fresh->cqsList().size(), row.kept) << row.isp;
  }
}

TEST_F(CqsSessionManagerTest, LosingTheNetworkFailsPendingRoomsAndClosesTheSession) {
  // The server knows no room, so 777 remains unanswered and is still pending when the network goes
  // away.
  peers::RoomQueryServer query({});
  serveList({{"127.0.0.1", query.port(), 0, "q"}});
  manager->openSessionManager();
  manager->requestCasAddrWithRoomId("777");
  ASSERT_TRUE(waitUntil([&] { return manager->cqsSessionConnected() && manager->requestingCount() == 1; }));
  // Holds on to the session, so that its closed state can be checked after the manager has let go
  // of it.
  const auto session = manager->cqsSession();
  network.setStatus(platform::NetworkStatus::NotReachable);
  ASSERT_TRUE(waitUntil([&] { return log.count(CqsSessionManagerRoomInfoRequestFailNotification) == 1; }));
  EXPECT_FALSE(manager->cqsSessionConnected());
  EXPECT_TRUE(session->isClosed());
  EXPECT_EQ(manager->requestingCount(), 0u);
}

// The same fixture on a clock that moves only when a test advances it, so that back-offs and
// time-outs of many seconds need no real waiting and can be checked to the exact second.
class CqsSessionManagerVirtualTest : public CqsSessionManagerTest {
 protected:
  CqsSessionManagerVirtualTest() : CqsSessionManagerTest(platform::ClockMode::Virtual) {}
};

// Runs the loop for real events and moves the virtual clock in small steps between them, until
// `pred` holds or `maxVirtual` has passed on the virtual clock.
bool drive(platform::TestMainLoop& loop, const std::function<bool()>& pred, platform::Duration maxVirtual) {
  // The limit is virtual time: with steps of 100 ms, a `maxVirtual` of 60 s allows at most 600
  // passes.
  const auto end = loop.now() + maxVirtual;
  while (loop.now() < end) {
    // Sockets work in real time, so each pass gives them up to 20 ms before the clock moves on.
    // Advancing without this pause could run timers out before a loopback event had arrived.
    if (loop.runUntil(pred, 20ms)) return true;
    loop.advance(100ms);
  }
  // The last advance may have made the predicate true after it was last checked.
  return pred();
}

TEST_F(CqsSessionManagerVirtualTest, TwoDeadServersRotateThenRefetchThenFailThePendingRooms) {
  // Nothing listens on these ports, so every connection attempt ends in a loss. Two servers are
  // needed to tell rotation from a refetch.
  serveList({{"127.0.0.1", peers::HttpServicePeer::closedPort(), 0, "a"},
             {"127.0.0.1", peers::HttpServicePeer::closedPort(), 0, "b"}});
  manager->requestCasAddrWithRoomId("300");
  manager->requestCasAddrWithRoomId("300");  // waiting already: queued once
  const auto start = loop.now();
  ASSERT_TRUE(drive(
      loop, [&] { return log.count(CqsSessionManagerRoomInfoRequestFailNotification) > 0; }, 60s));
  // Losses 1 and 2 move to the other server, 3 and 4 fetch the list, 5 gives up; the
  // reconnects wait 1, 2, 4 and 8 s.
  EXPECT_GE(loop.now() - start, platform::seconds(15.0));
  // One fetch at the start and one each after losses 3 and 4.
  EXPECT_EQ(listFetches(), 3u);
  EXPECT_EQ(log.count(CqsSessionManagerRoomInfoRequestFailNotification), 1u);
  EXPECT_EQ(roomIdOf(log.last(CqsSessionManagerRoomInfoRequestFailNotification),
                     CqsSessionManagerRoomInfoRequestFailNotificationItemKey),
            "300");
  // Giving up clears the failure counter along with the queue, so the next look-up starts over
  // with the short waits.
  EXPECT_EQ(manager->cqsConnectFailCount(), 0);
  EXPECT_EQ(manager->waitingCount() + manager->requestingCount(), 0u);
  EXPECT_EQ(manager->lastFailureReason(), "no room-query server could be reached");
}

// A room-query server that accepts and closes at once: each such connection is a failure, the
// reconnects back off, and the look-up fails after a bounded number of connections, saying why.
TEST_F(CqsSessionManagerVirtualTest, AServerThatClosesAtOnceIsRetriedWithBackOffNotInALoop) {
  peers::ClosingPeer closing;
  serveList({{"127.0.0.1", closing.port(), 0, "c"}});
  manager->requestCasAddrWithRoomId("305");
  std::vector<platform::Duration> waits;
  // Ten rounds are only an upper bound. The loop normally leaves through the break, once the
  // manager has given up and no retry is pending.
  for (int round = 0; round < 10; ++round) {
    // Each round ends in one of two ways, a scheduled retry or the failure notice. Waiting for the
    // retry alone would time out in the last round.
    ASSERT_TRUE(loop.runUntil(
        [&] { return manager->retryPending() || log.count(CqsSessionManagerRoomInfoRequestFailNotification) > 0; },
        20s));
    if (!manager->retryPending()) break;
    const auto before = loop.now();
    // Moves the virtual clock just until the retry fires, so the difference in loop.now() is
    // exactly the back-off that was chosen.
    ASSERT_TRUE(loop.advanceUntil([&] { return !manager->retryPending(); }, 60s));
    waits.push_back(loop.now() - before);
  }
  ASSERT_TRUE(waitUntil([&] { return log.count(CqsSessionManagerRoomInfoRequestFailNotification) == 1; }));
  // Three connections have two pauses between them, 1 s and then 2 s. The third close ends the
  // look-up, so no 4 s pause follows.
  EXPECT_EQ(waits, (std::vector<platform::Duration>{platform::seconds(1.0), platform::seconds(2.0)}));
  EXPECT_EQ(closing.connections(), 3);
  EXPECT_EQ(manager->lastFailureReason(), "the room-query server closed 3 connections before answering");
  // Nothing more is tried until someone asks again.
  loop.advance(60s);
  // The advance would have fired any timer still set; this real 100 ms then lets a connection
  // started by it reach the peer.
  loop.runUntil([] { return false; }, 100ms);
  EXPECT_EQ(closing.connections(), 3);
}

TEST_F(CqsSessionManagerVirtualTest, AnUnansweredRoomFailsAtItsFourthTimeOut) {
  peers::RoomQueryServer query({});  // knows no room: look-ups stay unanswered
  serveList({{"127.0.0.1", query.port(), 0, "q"}});
  manager->requestCasAddrWithRoomId("999");
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    // Being connected with one room requested means that the look-up has gone out on the current
    // connection, so its time-out is running.
    ASSERT_TRUE(waitUntil([&] { return manager->cqsSessionConnected() && manager->requestingCount() == 1; }));
    // Keeping the pointer also keeps the old session's memory in use, so a new session cannot get
    // the same address and pass for the old one.
    const auto session = manager->cqsSession();
    // A look-up times out when it is more than one second old. At 1 s its age is not yet over the
    // limit, so the check after 2 s is the first to catch it.
    loop.advance(platform::seconds(1.0));  // not yet over the second
    EXPECT_EQ(manager->cqsSession(), session);
    EXPECT_TRUE(manager->cqsSessionConnected());
    // The 2 s check: timed out, sent again on a new connection. The new one may already have
    // connected by the time the advance returns (loopback is quick), so the session is compared.
    loop.advance(platform::seconds(1.0));
    EXPECT_NE(manager->cqsSession(), session);
    EXPECT_TRUE(session->isClosed());
    EXPECT_EQ(log.count(CqsSessionManagerRoomInfoRequestFailNotification), 0u);
  }
  ASSERT_TRUE(waitUntil([&] { return manager->cqsSessionConnected() && manager->requestingCount() == 1; }));
  // This is the fourth sending of the room. Its time-out brings the failure notice instead of
  // another connection.
  loop.advance(platform::seconds(2.0));
  ASSERT_TRUE(waitUntil([&] { return log.count(CqsSessionManagerRoomInfoRequestFailNotification) == 1; }));
  EXPECT_EQ(manager->requestingCount() + manager->waitingCount(), 0u);
  EXPECT_EQ(listFetches(), 1u);  // one server: every round reconnected to it
}

TEST_F(CqsSessionManagerVirtualTest, ARoomAnsweredAfterThreeTimeOutsIsAnnouncedOnce) {
  peers::ChatServer chat({roomtest::testRoom()});
  peers::RoomQueryServer query({});
  serveList({{"127.0.0.1", query.port(), 0, "q"}});
  manager->requestCasAddrWithRoomId("12345");
  for (int round = 1; round <= 3; ++round) {
    ASSERT_TRUE(waitUntil([&] { return manager->cqsSessionConnected() && manager->requestingCount() == 1; }));
    // The third request has already gone unanswered, so the server learns the room just before the
    // third time-out. The fourth sending, the last one allowed, is then the one that gets the
    // answer.
    if (round == 3) query.setRoom({12345, "127.0.0.1", chat.port()});
    loop.advance(platform::seconds(2.0));
  }
  ASSERT_TRUE(waitUntil([&] { return log.count(CqsSessionManagerRoomInfoGotNotification) == 1; }));
  EXPECT_EQ(log.count(CqsSessionManagerRoomInfoRequestFailNotification), 0u);
  EXPECT_EQ(manager->requestingCount(), 0u);
  // An answered room must leave the time-out check. If it stayed, these 10 s would close the
  // session and announce or fail the room a second time.
  loop.advance(platform::seconds(10.0));  // nothing left to time out
  EXPECT_TRUE(manager->cqsSessionConnected());
  EXPECT_EQ(log.count(CqsSessionManagerRoomInfoGotNotification), 1u);
}

// HTTP server list, room-query 4005/4023, the room-info notification, chat-server login.
TEST_F(CqsSessionManagerTest, EndToEndARoomResolvesToItsChatServerWhichAdmitsTheUser) {
  peers::ChatServer chat({roomtest::testRoom()});
  peers::RoomQueryServer query({{12345, "127.0.0.1", chat.port()}});
  serveList({{"127.0.0.1", query.port(), 0, "q"}});
  manager->openSessionManager();
  manager->requestCasAddrWithRoomId("12345");
  ASSERT_TRUE(waitUntil([&] { return log.count(CqsSessionManagerRoomInfoGotNotification) == 1; }));
  const platform::Notification got = log.last(CqsSessionManagerRoomInfoGotNotification);
  const auto* room = got.value<std::shared_ptr<QVRoomItem>>(CqsSessionManagerRoomInfoGotNotificationItemKey);
  // The item and its chat server are checked before use, because a room item can exist without a
  // server.
  ASSERT_TRUE(room && *room && (*room)->casSvrItem);
  EXPECT_EQ((*room)->roomId, "12345");
  // The port is kept as text in the item and is turned back into a number for the login below.
  EXPECT_EQ((*room)->casSvrItem->svrPort, std::to_string(chat.port()));
  EXPECT_EQ(manager->ispType(), 0);

  auto delegate = std::make_shared<roomtest::DelegateLog>();
  roomtest::SessionSetup setup;
  // The operator and the address both come from the look-up, so the login really depends on what
  // the manager found out.
  setup.ispType = manager->ispType();
  setup.host = (*room)->casSvrItem->svrAddr;
  auto session =
      roomtest::makeCasSession(static_cast<uint16_t>(std::stoi((*room)->casSvrItem->svrPort)), setup, delegate);
  ASSERT_TRUE(session->open());
  ASSERT_TRUE(waitUntil([&] { return delegate->saw("login"); }));
  EXPECT_TRUE(waitUntil([&] { return !session->userList().empty(); }));  // the member list follows the login
  // Closed while the chat server and the loop are still alive.
  session->close();
}

}  // namespace
