// The demo's room world end to end: a room id is resolved through the room-query server, the
// chat session logs in to the chat server it names and hears the room's traffic.
#include <gtest/gtest.h>

#include "dataservice/QVRoomItem.h"
#include "peers/ChatServer.h"
#include "peers/RoomQueryServer.h"
#include "platform/NotificationCenter.h"
#include "platform/TestMainLoop.h"
#include "signalling/BaseSession.h"
#include "signalling/CasSession.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/CqsSession.h"
#include "signalling/KUVTcpNet.h"
#include "signalling/RoomSignallingSettings.h"

namespace {

using namespace std::chrono_literals;

// Records the login callback in a flag that the wait below polls.
struct Seen : CasSessionDelegate {
  void casSessionLoginSuccess(const platform::UserInfo&) override { loggedIn = true; }
  bool loggedIn = false;
};

std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(RoomPeers, ADemoRoomIsResolvedEnteredAndLively) {
  platform::TestMainLoop loop(platform::ClockMode::Real);
  const auto rooms = peers::demoRooms();
  // The chat server comes first because the query server's entries must name the port it listens
  // on.
  peers::ChatServer chat(rooms);
  chat.startChatter(20ms);
  std::vector<peers::RoomQueryServer::RoomEntry> entries;
  for (const auto& room : rooms) entries.push_back({room.roomId, "127.0.0.1", chat.port()});
  peers::RoomQueryServer query(entries);

  std::shared_ptr<QVRoomItem> resolved;
  std::map<std::string, int> counts;
  auto& center = platform::NotificationCenter::defaultCenter();
  // Only the address of this variable matters: it identifies the four registrations below, so that
  // one call can remove them.
  int observer = 0;
  center.addObserver(&observer, kRoomsInfoGotNotification, nullptr, [&](const platform::Notification& n) {
    const auto* list =
        n.value<std::vector<std::shared_ptr<const QVRoomItem>>>(kRoomsInfoGotNotificationRoomsInfoListKey);
    // The list holds const items, while the session is later given a changeable one, so the first
    // item is copied. The copy also serves as the sign that the answer has arrived.
    if (list && !list->empty()) resolved = std::make_shared<QVRoomItem>(*list->front());
  });
  for (const char* name : {kNewMsgRecvNotification, kPresentGoodsIDNotification, kPresentFlowersIDNotification}) {
    center.addObserver(&observer, name, nullptr, [&counts](const platform::Notification& n) { ++counts[n.name]; });
  }

  auto cqs = CqsSession::init();
  cqs->setEncryptKey(bytes(RoomSignallingSettings::shared().cqsEncryptKey()));
  SvrItem queryServer;
  queryServer.svrAddr = "127.0.0.1";
  queryServer.svrPort = std::to_string(query.port());
  cqs->setSvrItem(queryServer);
  ASSERT_TRUE(cqs->open());
  cqs->requestCasInfoWithRoomId("12345");
  // The answer comes as a notification while the loop runs, so the test waits for the copy instead
  // of reading it right after the request.
  ASSERT_TRUE(loop.runUntil([&] { return resolved != nullptr; }, 5s));
  ASSERT_TRUE(resolved->casSvrItem.has_value());
  EXPECT_EQ(resolved->casSvrItem->svrPort, std::to_string(chat.port()));

  auto seen = std::make_shared<Seen>();
  auto cas = CasSession::initWithIspType(1);
  cas->setDelegate(seen);
  auto user = std::make_shared<UserItem>();
  user->userID = "10001";
  user->userName = "访客";
  user->setMeck("0");
  cas->setUserItem(user);
  cas->setRoomItem(resolved);
  // The address comes from the query answer and not from the chat object, so a login succeeds only
  // if the resolved address is right.
  cas->setSvrItem(*resolved->casSvrItem);
  cas->setEncryptKey(bytes(RoomSignallingSettings::shared().casInitialEncryptKey()));
  ASSERT_TRUE(cas->open());
  // Login, microphones and traffic arrive separately, so all of them are awaited together. A name
  // not yet heard is inserted into counts as 0, which keeps the condition false.
  ASSERT_TRUE(loop.runUntil(
      [&] {
        return seen->loggedIn && cas->micList().size() == 3 && counts[kNewMsgRecvNotification] > 0 &&
               counts[kPresentGoodsIDNotification] > 0 && counts[kPresentFlowersIDNotification] > 0;
      },
      5s));
  EXPECT_EQ(cas->getVideoPlayerNumber(), 3);
  EXPECT_EQ(cas->validUserList().size(), 5u);  // four visible members and the visitor

  // The handlers hold references to locals of this test, while the default center outlives it, so
  // they are removed before the test returns.
  center.removeObserver(&observer);
  // The sessions close while their servers still run; the servers are stopped afterwards.
  cas->close();
  cqs->close();
  chat.stop();
  query.stop();
  // close() from the main thread returns once nothing of either session runs any more.
  EXPECT_FALSE(cas->hasDispatchThread());
  EXPECT_FALSE(cqs->hasDispatchThread());
}

}  // namespace
