/*
 * Drives one room-query session against a loopback server: what it asks once connected, how
 * answers become notifications, and how it ends. The fixture gives the session its delegate and
 * key, then openConnected() sets a server and opens it, since opening fails without one.
 * Notifications and delegate calls arrive while the loop runs, so tests wait for them with
 * loop_.runUntil(), whereas requests are checked in the server's own record of received messages.
 */
#include "signalling/CqsSession.h"

#include <gtest/gtest.h>

#include "RoomSessionTestSupport.h"
#include "dataservice/QVRoomItem.h"
#include "foundation/GB18030.h"
#include "peers/RoomQueryServer.h"
#include "platform/TestMainLoop.h"
#include "signalling/CqsPackets.h"
#include "signalling/RoomSignallingSettings.h"

namespace {

using namespace roomtest;
using Received = peers::ScriptedRoomServer::Received;
using Bytes = std::vector<uint8_t>;

// Keeps counts and not flags, so that a disconnect reported twice is noticed.
class CqsLog : public CqsSessionDelegate {
 public:
  void cqsSessionDidConnectToHost(const std::shared_ptr<CqsSession>&) override { ++connects; }
  void cqsSessionDidDisconnectToHost(const std::shared_ptr<CqsSession>&) override { ++disconnects; }
  int connects = 0;
  int disconnects = 0;
};

// Each comparison adds 0 or 1, so other kinds of message in the record do not count.
size_t asks(const std::vector<Received>& received) {
  size_t n = 0;
  for (const auto& r : received) n += r.msgId == STRU_CL_CQS_INFO_ASK_RQ::kMsgId;
  return n;
}

class CqsSessionTest : public ::testing::Test {
 protected:
  // The key has to be in place before the session is opened, as the exchange with the server is
  // encrypted with it.
  CqsSessionTest() {
    session_->setDelegate(delegate_);
    const std::string key = RoomSignallingSettings::shared().cqsEncryptKey();
    session_->setEncryptKey({key.begin(), key.end()});
  }
  // After close() returns, the session's dispatch thread must be gone; this is checked for every
  // test, also for those that closed the session already. The server stops last, so it is still
  // there during the close.
  ~CqsSessionTest() override {
    session_->close();
    EXPECT_FALSE(session_->hasDispatchThread());
    server_.stop();
  }
  void openConnected() {
    SvrItem server;
    server.svrAddr = "127.0.0.1";
    server.svrPort = std::to_string(server_.port());
    session_->setSvrItem(server);
    ASSERT_TRUE(session_->open());
    ASSERT_TRUE(loop_.runUntil([&] { return delegate_->connects == 1; }, 5s));
  }
  // The rooms of the last room notification, which must come from this session.
  std::vector<std::shared_ptr<const QVRoomItem>> lastRooms() {
    // At least one rooms notification must have been logged before, because the sender entry is
    // dereferenced directly.
    const platform::Notification n = log_.last(kRoomsInfoGotNotification);
    EXPECT_EQ(*n.value<std::shared_ptr<CqsSession>>(kRoomsInfoGotNotificationSenderKey), session_);
    const auto* rooms =
        n.value<std::vector<std::shared_ptr<const QVRoomItem>>>(kRoomsInfoGotNotificationRoomsInfoListKey);
    // A notification without a list looks the same as one with an empty list.
    return rooms ? *rooms : std::vector<std::shared_ptr<const QVRoomItem>>{};
  }

  platform::TestMainLoop loop_;
  // The server knows exactly one room, 12345, so any other id gets an answer without rooms.
  peers::RoomQueryServer server_{{{12345, "127.0.0.1", 9999}}};
  NotificationLog log_{{kRoomsInfoGotNotification, kWorldGiftPresentNotification}};
  std::shared_ptr<CqsLog> delegate_ = std::make_shared<CqsLog>();
  std::shared_ptr<CqsSession> session_ = CqsSession::init();
};

TEST_F(CqsSessionTest, AsksForWorldGiftsWhenConnectedAndEveryTenSeconds) {
  EXPECT_FALSE(session_->open());  // no server yet
  openConnected();
  EXPECT_EQ(session_->status(), CqsSession::kStatusConnected);
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return asks(r) == 1; }, 60s));
  loop_.advance(std::chrono::seconds(30));
  // One request on connecting plus one for each ten seconds of the 30 s: 1 + 3 = 4.
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return asks(r) == 4; }, 60s));
  STRU_CL_CQS_INFO_ASK_RQ ask;
  // UnPack() wants a writable buffer, so it gets a copy and the server's record stays as received.
  std::vector<uint8_t> copy = server_.received().at(0).body;
  ASSERT_TRUE(ask.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size())));
  EXPECT_EQ(ask.askType, 0);
  EXPECT_EQ(ask.fixedValue, 16);
}

TEST_F(CqsSessionTest, ResolvesARoomToItsChatServer) {
  session_->requestCasInfoWithRoomId("12345");  // queued before the connection: sent once it is up
  openConnected();
  ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kRoomsInfoGotNotification) == 1; }, 5s));
  auto rooms = lastRooms();
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0]->roomId.value_or(""), "12345");
  ASSERT_TRUE(rooms[0]->casSvrItem.has_value());
  EXPECT_EQ(rooms[0]->casSvrItem->svrAddr, "127.0.0.1");
  EXPECT_EQ(rooms[0]->casSvrItem->svrPort, "9999");
  for (const auto& r : server_.received()) {
    // World-gift requests are in the same record and are passed over.
    if (r.msgId != STRU_CL_CQS_ROOMSERCH_RQ::kMsgId) continue;
    STRU_CL_CQS_ROOMSERCH_RQ rq;
    std::vector<uint8_t> copy = r.body;
    ASSERT_TRUE(rq.UnPack(reinterpret_cast<char*>(copy.data()), static_cast<int>(copy.size())));
    // The id travels twice, as text and as a number, and the two have to agree.
    EXPECT_STREQ(rq.roomIdText, "12345");
    EXPECT_EQ(rq.roomIdCount, 1);
    EXPECT_EQ(rq.fixedValue, 3);
    EXPECT_EQ(rq.roomIds[0], 12345);
  }

  // An unknown room still answers, with no rooms.
  session_->requestCasInfoWithRoomId("555");
  ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kRoomsInfoGotNotification) == 2; }, 5s));
  EXPECT_TRUE(lastRooms().empty());

  // A room id longer than the record holds is not asked for.
  session_->requestCasInfoWithRoomId(std::string(41, '1'));
  // A valid look-up right behind the refused one: once its answer is here, the 41-digit request
  // would have reached the server too, had it been sent.
  session_->requestCasInfoWithRoomId("12345");
  ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kRoomsInfoGotNotification) == 3; }, 5s));
  size_t lookups = 0;
  for (const auto& r : server_.received()) lookups += r.msgId == STRU_CL_CQS_ROOMSERCH_RQ::kMsgId;
  // The two look-ups for 12345 and the one for 555; the overlong id added none.
  EXPECT_EQ(lookups, 3u);
}

TEST_F(CqsSessionTest, OnlyWholeEntriesWithAChatServerBecomeRooms) {
  // Each row describes one answer. With 11 announced only the 10 entries the record holds can
  // count; of 4 entries, those at index 1 and 2 lose their address or port, which leaves 2.
  struct Case {
    const char* name;
    int announced;
    int zeroAddressAt;  // -1: none
    int zeroPortAt;
    int cutInsideEntry;  // -1: the whole body; else the body ends 20 bytes into that entry
    size_t expected;
  } cases[] = {
      {"eleven announced", 11, -1, -1, -1, 10},
      {"address 0 and port 0 skipped", 4, 1, 2, -1, 2},
      {"none", 0, -1, -1, -1, 0},
      {"cut inside the third entry", 4, -1, -1, 2, 2},
  };
  openConnected();
  size_t notices = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is captured by value, since the handler stays installed after this turn of the loop
    // has ended.
    server_.setHandler(STRU_CL_CQS_ROOMSERCH_RQ::kMsgId, [c](peers::ScriptedRoomServer& server, auto id, const auto&) {
      auto answer = std::make_unique<STRU_CL_CQS_ROOM_LIST_ID_V3>();
      answer->roomCount = c.announced;
      for (int i = 0; i < std::min(c.announced, 10); ++i) {
        answer->rooms[i].room.roomId = 100 + i;
        answer->rooms[i].room.casAddr = i == c.zeroAddressAt ? 0 : 0x0100007F;
        answer->rooms[i].room.casPort = static_cast<uint16_t>(i == c.zeroPortAt ? 0 : 8000 + i);
      }
      Bytes whole = body(*answer);
      if (c.cutInsideEntry >= 0) {
        // The entries before the cut take as many bytes as a body announcing only them.
        auto before = std::make_unique<STRU_CL_CQS_ROOM_LIST_ID_V3>(*answer);
        before->roomCount = c.cutInsideEntry;
        // With a cut at entry 2, the body keeps two whole entries and 20 bytes of the third. The
        // session must report the two and drop the fragment, although 4 are announced.
        whole.resize(body(*before).size() + 20);
      }
      server.send(id, whole);
      return true;
    });
    session_->requestCasInfoWithRoomId("100");
    // Waits for one more notice than before, so an answer to an earlier row cannot be taken for
    // this one.
    ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kRoomsInfoGotNotification) == notices + 1; }, 5s));
    ++notices;
    EXPECT_EQ(lastRooms().size(), c.expected);
  }
}

TEST_F(CqsSessionTest, WorldGiftsArePassedOnAndBuglesAreNot) {
  server_.setWorldGiftEvery(1);
  openConnected();
  ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kWorldGiftPresentNotification) == 1; }, 5s));
  const platform::Notification n = log_.last(kWorldGiftPresentNotification);
  const auto gift = *kWorldGiftPresent.payloadOf(n);
  EXPECT_EQ(gift->goodId, "301");
  EXPECT_EQ(gift->srcUserItem->userName, "小夜曲");
  EXPECT_TRUE(gift->presentDateDesc.has_value());

  STRU_CL_CQS_NEW_BUGLE_ID bugle;
  server_.sendToAll(body(bugle));
  STRU_CL_CQS_ROOM_LIST_ID_V3 marker;  // handled after the bugle: nothing came of the bugle
  server_.sendToAll(body(marker));
  // Messages of one connection are handled in order, so the marker's notification proves that the
  // bugle has been dealt with.
  ASSERT_TRUE(loop_.runUntil([&] { return log_.count(kRoomsInfoGotNotification) == 1; }, 5s));
  EXPECT_EQ(log_.count(kWorldGiftPresentNotification), 1u);
}

TEST_F(CqsSessionTest, AClosedConnectionEndsTheSessionOnce) {
  openConnected();
  ASSERT_TRUE(server_.waitFor([](const auto& r) { return asks(r) == 1; }, 60s));
  server_.dropAll();
  ASSERT_TRUE(loop_.runUntil([&] { return delegate_->disconnects == 1; }, 5s));
  EXPECT_TRUE(session_->isClosed());
  // Three request periods go by. A timer left running after the loss would show up as further
  // requests or as a second disconnect.
  loop_.advance(std::chrono::seconds(30));
  loop_.runUntil([] { return false; }, 100ms);
  EXPECT_EQ(delegate_->disconnects, 1);
  EXPECT_EQ(asks(server_.received()), 1u);
  // A session serves one connection only: once ended it cannot be opened again, and a new one is
  // needed.
  EXPECT_FALSE(session_->open());
}

}  // namespace
