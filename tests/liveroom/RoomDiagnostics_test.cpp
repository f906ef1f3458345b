// The developer pages' ISP line: the operator class of the room's real chat connection, made
// against the loopback chat server.
#include "liveroom/RoomDiagnostics.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "LoopbackRoomWorld.h"
#include "dataservice/UserManager.h"
#include "liveroom/DefaultLiveRoomServices.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVRoomMicStatus.h"
#include "platform/AppFolders.h"
#include "platform/FakeReachability.h"
#include "platform/NotificationCenter.h"
#include "platform/TestMainLoop.h"
#include "support/TestSupport.h"

namespace livetest {
namespace {

using namespace std::chrono_literals;

// The room's services as the client runs them, with the room-query server's answer of operator
// class 3 (a class the defaults never give).
struct ThirdOperatorServices : DefaultLiveRoomServices {
  int32_t ispType() override { return 3; }
};

TEST(RoomDiagnostics, TheIspLineIsTheOperatorClassOfTheRoomsChatConnection) {
  testsupport::TempDir dir;
  platform::AppFolders::setSandboxRoot(dir.path());
  UserManager::shareUserManager().userItem()->userID = "10001";
  platform::TestMainLoop loop{platform::ClockMode::Real};
  platform::FakeReachability reachability;
  LoopbackRoomWorld world(600);
  ASSERT_TRUE(world.ready());
  {
    auto manager = QVLiveManager::make(std::make_shared<ThirdOperatorServices>());
    EXPECT_EQ(roomChatIspType(*manager), "");  // no room, no connection
    auto room = world.room(LoopbackRoomWorld::kRoomA);
    manager->setCurrentRoomItem(room, std::nullopt);
    manager->updateCurrentRoomItem(room, true);
    ASSERT_TRUE(loop.runUntil([&] { return manager->roomMicStatus() && manager->roomMicStatus()->casSession(); }, 30s));
    EXPECT_EQ(roomChatIspType(*manager), "3");
    manager->closeAllPlayers();
    EXPECT_EQ(roomChatIspType(*manager), "");
  }
  platform::NotificationCenter::defaultCenter().removeObserver(&UserManager::shareUserManager());
}

}  // namespace
}  // namespace livetest
