// The live manager on the real subsystems against the loopback chat and media servers: the real
// chat session logs in, the microphone list plays three slots through the real engine facade,
// rooms switch and come back, the application goes to the background and returns, and nothing
// of the room (thread or socket) is left once it is left. The waits are generous real-time
// upper bounds for the network, never the thing asserted.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "LiveRoomDoubles.h"
#include "LoopbackRoomWorld.h"
#include "dataservice/UserManager.h"
#include "liveroom/DefaultLiveRoomServices.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVLiveManager.h"
#include "peers/world/GiftLedger.h"
#include "platform/AppFolders.h"
#include "platform/ApplicationNotifications.h"
#include "platform/FakeReachability.h"
#include "platform/NotificationCenter.h"
#include "platform/TestMainLoop.h"
#include "support/TestSupport.h"

namespace livetest {
namespace {

using namespace std::chrono_literals;

class LiveRoomLoopback : public ::testing::Test {
 protected:
  LiveRoomLoopback() {
    platform::AppFolders::setSandboxRoot(dir_.path());
    auto& user = *UserManager::shareUserManager().userItem();
    user.userID = "10001";
    user.userName = "测试员";
    user.setMeck("0");
  }
  // The user session made here would act on the login notices that later tests of this process
  // post to drive the room state (a logout clears caches on a worker): it stops hearing them.
  ~LiveRoomLoopback() override {
    platform::NotificationCenter::defaultCenter().removeObserver(&UserManager::shareUserManager());
  }

  // True once every slot reported its first pictures after the delegate's call `from`.
  bool allThreePlay(const RecordingDelegate& delegate, size_t from) {
    return loop.runUntil(
        [&] {
          std::set<std::string> seen;
          for (size_t i = from; i < delegate.calls.size(); ++i) {
            if (delegate.calls[i].rfind("didVideoStartToRender", 0) == 0) seen.insert(delegate.calls[i]);
          }
          return seen.size() == 3;
        },
        60s);
  }

  testsupport::TempDir dir_;
  platform::TestMainLoop loop{platform::ClockMode::Real};
  platform::FakeReachability reachability;
};

TEST_F(LiveRoomLoopback, ARoomPlaysSwitchesGoesToTheBackgroundAndLeavesNothingBehind) {
  LoopbackRoomWorld world(600);
  ASSERT_TRUE(world.ready());
  auto manager = QVLiveManager::make(std::make_shared<DefaultLiveRoomServices>());
  auto delegate = std::make_shared<RecordingDelegate>();
  delegate->player = manager;
  manager->setDelegate(delegate);
  auto enter = [&](int roomId) {
    auto room = world.room(roomId);
    manager->setCurrentRoomItem(room, std::nullopt);
    manager->updateCurrentRoomItem(room, true);
  };
  // A first visit brings up what the process keeps for good (the audio output, the GL driver's
  // threads); the room's own threads and sockets are counted against what remains after it.
  enter(LoopbackRoomWorld::kRoomB);
  ASSERT_TRUE(allThreePlay(*delegate, 0)) << "the first visit did not play";
  manager->closeAllPlayers();
  const int threadsBefore = threadCount();
  const int socketsBefore = socketCount();
  {
    size_t mark = delegate->calls.size();
    enter(LoopbackRoomWorld::kRoomA);
    ASSERT_TRUE(allThreePlay(*delegate, mark)) << "room A did not play its three slots";
    EXPECT_EQ(manager->currentRoomID(), "12345");
    EXPECT_EQ(manager->availableMicUserIDs(), "1003,1001,1002");
    for (int slot = 0; slot < 3; ++slot) {
      EXPECT_TRUE(manager->roomMicStatus()->isPlayingInMicIndex(slot));
      EXPECT_NE(manager->getVideoViewWithIndex(slot), nullptr);
    }
    const auto engineOfA = manager->mobileRTP();

    // A performer's new name reaches the ring at once and the session's next picture.
    UserItem renamed;
    renamed.userID = "1001";
    renamed.userName = "新名字";
    manager->updateMicUserItem(renamed);
    EXPECT_EQ(manager->roomMicStatus()->getMicUserNameInMicIndex(0), "新名字");
    EXPECT_TRUE(loop.runUntil(
        [&] {
          for (const auto& mic : manager->roomMicStatus()->micList()) {
            if (mic->micIndex == 0) return mic->speakUserItem && mic->speakUserItem->userName == "新名字";
          }
          return false;
        },
        10s));

    mark = delegate->calls.size();
    enter(LoopbackRoomWorld::kRoomB);
    EXPECT_NE(manager->mobileRTP(), engineOfA) << "room A's engine is gone";
    ASSERT_TRUE(allThreePlay(*delegate, mark)) << "room B did not play";
    EXPECT_EQ(manager->currentRoomID(), "23456");

    mark = delegate->calls.size();
    enter(LoopbackRoomWorld::kRoomA);
    ASSERT_TRUE(allThreePlay(*delegate, mark)) << "back in room A, it did not play";

    platform::postApplicationEvent(platform::ApplicationEvent::WillResignActive);
    platform::postApplicationEvent(platform::ApplicationEvent::DidEnterBackground);
    EXPECT_EQ(manager->mobileRTP(), nullptr);
    EXPECT_TRUE(manager->roomMicStatus()->needOpenCas());

    mark = delegate->calls.size();
    platform::postApplicationEvent(platform::ApplicationEvent::WillEnterForeground);
    platform::postApplicationEvent(platform::ApplicationEvent::DidBecomeActive);
    ASSERT_TRUE(allThreePlay(*delegate, mark)) << "after the foreground it did not play";
    EXPECT_EQ(manager->currentRoomID(), "12345");

    manager->closeAllPlayers();
    EXPECT_EQ(manager->roomMicStatus(), nullptr);
  }
  EXPECT_TRUE(loop.runUntil([&] { return threadCount() <= threadsBefore && socketCount() <= socketsBefore; }, 30s))
      << "threads " << threadCount() << " (before " << threadsBefore << ": " << threadNames() << "), sockets "
      << socketCount() << " (before " << socketsBefore << ")";
}

TEST_F(LiveRoomLoopback, GiftsArePaidAtTheServiceAndComeBackToTheRoom) {
  LoopbackRoomWorld world(600);
  ASSERT_TRUE(world.ready());
  // The service's balances: 1000 coins for the user.
  auto coins = std::make_shared<std::map<std::string, int64_t>>();
  (*coins)["10001"] = 1000;
  auto mutex = std::make_shared<std::mutex>();
  auto ledger = std::make_shared<peers::GiftLedger>();
  ledger->setWallet([coins, mutex](const std::string& user, int64_t cost) {
    std::lock_guard lock(*mutex);
    if ((*coins)[user] < cost) return false;
    (*coins)[user] -= cost;
    return true;
  });
  peers::GiftLedger::serve(ledger, world.chat());
  auto balance = [&] {
    std::lock_guard lock(*mutex);
    return (*coins)["10001"];
  };

  std::vector<platform::UserInfo> presents;
  int refusals = 0;
  int packageAnswers = 0;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto t1 = center.observe(QVLivePresentGoodsNotificationName, nullptr, [&](const platform::Notification& n) {
    const auto* dict = std::any_cast<platform::UserInfo>(&n.object);
    presents.push_back(dict ? *dict : n.userInfo);
  });
  auto t2 = center.observe(QVLiveInsufficientFundNotificationName, nullptr,
                           [&](const platform::Notification&) { ++refusals; });
  auto t3 = center.observe(QVLiveSendDailyVotesGiftSuccessNotificationName, nullptr,
                           [&](const platform::Notification&) { ++packageAnswers; });

  auto manager = QVLiveManager::make(std::make_shared<DefaultLiveRoomServices>());
  auto delegate = std::make_shared<RecordingDelegate>();
  delegate->player = manager;
  manager->setDelegate(delegate);
  auto room = world.room(LoopbackRoomWorld::kRoomA);
  manager->setCurrentRoomItem(room, std::nullopt);
  manager->updateCurrentRoomItem(room, true);
  ASSERT_TRUE(allThreePlay(*delegate, 0));

  // Three roses at 100 coins: 300 taken, and the room reports the user's gift.
  manager->presentGoodsWithGoodId(5101, 101, 3, 1001, false);
  ASSERT_TRUE(loop.runUntil([&] { return !presents.empty(); }, 10s));
  EXPECT_EQ(balance(), 700);
  const auto text = [](const platform::UserInfo& d, const char* key) {
    const auto it = d.find(key);
    const auto* value = it == d.end() ? nullptr : std::any_cast<std::string>(&it->second);
    return value ? *value : std::string();
  };
  EXPECT_EQ(text(presents.front(), PRESENT_INROOM_SRCUSER_ID_KEY), "10001");
  EXPECT_EQ(text(presents.front(), PRESENT_INROOM_GIFT_ID_KEY), "101");
  EXPECT_EQ(text(presents.front(), PRESENT_INROOM_GIFT_NUMBER_KEY), "3");

  // A diamond (100000) is more than is left: refused, nothing taken, nothing shown.
  manager->presentGoodsWithGoodId(5203, 203, 1, 1001, false);
  ASSERT_TRUE(loop.runUntil([&] { return refusals == 1; }, 10s));
  EXPECT_EQ(balance(), 700);
  EXPECT_EQ(presents.size(), 1U);

  // Two of the ten daily votes from the package.
  manager->presentDailyVotesGoodsWithGoodId(9001, 301, 2, 1001);
  ASSERT_TRUE(loop.runUntil([&] { return packageAnswers == 1; }, 10s));
  EXPECT_EQ(ledger->packageCount("10001", 9001), 8);
  EXPECT_EQ(balance(), 700);
  manager->closeAllPlayers();
}

}  // namespace
}  // namespace livetest
