// The room screen on the real live manager, chat session, media engine and UI kit against the
// loopback chat and media servers: it enters, the video area shows the playing slot, a snapshot
// of the screen shows the decoded picture, and leaving pops the screen, closes the players and
// logs the stay. Only the room-query look-up is answered by the test (with the world's record).
// The waits are generous real-time upper bounds for the network, never the thing asserted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <set>

#include "LiveRoomScreenFixture.h"
#include "LoopbackRoomWorld.h"
#include "RoomActivityPlaceholders.h"
#include "dataservice/UserManager.h"
#include "liveroom/DefaultLiveRoomServices.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "liveroom/QVRoomMicStatus.h"
#include "platform/AppFolders.h"
#include "platform/FakeReachability.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "signalling/CqsSessionManager.h"
#include "support/TestSupport.h"

namespace livetest {
namespace {

using namespace std::chrono_literals;
namespace ui = platform::ui;
using S = QVLiveRoomViewController;

// The room-query look-up answered with the world's record of the room, a turn later as the
// room-query manager does.
class WorldScreenServices : public FakeScreenServices {
 public:
  explicit WorldScreenServices(LoopbackRoomWorld& world) : world_(world) {}
  void requestCasAddr(const std::string& roomId) override {
    FakeScreenServices::requestCasAddr(roomId);
    auto room = world_.room(std::stoi(roomId));
    platform::RunLoop::main().postAsync([room] {
      platform::NotificationCenter::defaultCenter().post(CqsSessionManagerRoomInfoGotNotification, nullptr,
                                                         {{CqsSessionManagerRoomInfoGotNotificationItemKey, room}});
    });
  }

 private:
  LoopbackRoomWorld& world_;
};

std::filesystem::path pictureDir() { return testsupport::pictureDir("kuv_liveroom_pictures"); }

// Distinct colours in a rectangle of the picture (pixels), a few low bits dropped.
size_t coloursIn(const ui::Image& picture, int x0, int y0, int width, int height) {
  std::set<uint32_t> seen;
  for (int y = y0; y < y0 + height; ++y) {
    for (int x = x0; x < x0 + width; ++x) {
      const auto c = picture.pixelAt(x, y);
      seen.insert((static_cast<uint32_t>(c.r * 63) << 12) | (static_cast<uint32_t>(c.g * 63) << 6) |
                  static_cast<uint32_t>(c.b * 63));
    }
  }
  return seen.size();
}

class LiveRoomScreenLoopback : public ::testing::Test {
 protected:
  LiveRoomScreenLoopback() {
    platform::AppFolders::setSandboxRoot(dir_.path());
    auto& user = *UserManager::shareUserManager().userItem();
    user.userID = "10001";
    user.userName = "测试员";
    user.setMeck("0");
    ui::Application::shared().reset();
    ui::Screen::main().reset();
    resetRoomPanelsToPlaceholders();
    resetRoomActivitiesToPlaceholders();
    window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    navigation = QVNavigationController::withRootViewController(std::make_shared<ui::ViewController>());
    window->setRootViewController(navigation);
  }
  ~LiveRoomScreenLoopback() override {
    platform::NotificationCenter::defaultCenter().removeObserver(&UserManager::shareUserManager());
    navigation.reset();
    window.reset();
    ui::Application::shared().reset();
    ui::Screen::main().reset();
  }

  testsupport::TempDir dir_;
  platform::TestMainLoop loop{platform::ClockMode::Real};
  platform::FakeReachability reachability;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<QVNavigationController> navigation;
};

TEST_F(LiveRoomScreenLoopback, EntersPlaysShowsThePictureAndLeaves) {
  LoopbackRoomWorld world(600);
  ASSERT_TRUE(world.ready());
  auto manager = QVLiveManager::make(std::make_shared<DefaultLiveRoomServices>());
  auto services = std::make_shared<WorldScreenServices>(world);
  auto screen = QVLiveRoomViewController::make(world.room(LoopbackRoomWorld::kRoomA), std::nullopt, manager, services);
  navigation->customPushViewController(screen, false);
  ASSERT_EQ(navigation->topViewController(), screen);
  ASSERT_TRUE(screen->mediaViewController());

  // The current slot's page shows the engine's view on top, and the loading exit is gone.
  const auto playing = [&] {
    const auto area = screen->mediaViewController();
    if (!area->isViewLoaded()) return false;
    const auto page = area->view()->viewWithTag(QVMediaPlayerViewController::kPageTagBase + manager->currentMicIndex());
    return page && !page->subviews().empty() &&
           page->subviews().back()->tag() == QVMediaPlayerViewController::kVideoViewTag &&
           !screen->view()->viewWithTag(static_cast<int>(S::kShutdownViewTag));
  };
  ASSERT_TRUE(loop.runUntil(playing, 60s)) << "the room did not play";
  // A few more pictures, so the snapshot shows a decoded frame.
  loop.runUntil([] { return false; }, 1s);

  const auto picture = ui::renderView(*screen->view(), 1);
  ASSERT_TRUE(picture);
  const auto path = pictureDir() / "room_screen_playing.png";
  EXPECT_TRUE(picture->writePNG(path));
  std::cout << "picture: " << path.string() << "\n";
  // The video area holds a picture of many colours; the placeholder art is a few flat ones.
  EXPECT_GT(coloursIn(*picture, 0, 0, 320, 240), 200u);

  services->now = manager->startTime + 12'345;
  screen->onClickedShutdownButton();
  EXPECT_NE(navigation->topViewController(), screen);
  EXPECT_EQ(manager->roomMicStatus(), nullptr);
  EXPECT_EQ(manager->mobileRTP(), nullptr);
  ASSERT_EQ(services->logs.size(), 1u);
  EXPECT_EQ(services->logs[0].code, S::kStayLogAction);
  EXPECT_EQ(services->logs[0].value(0), "12345");
  EXPECT_EQ(services->logs[0].value(1), "12345");
}

}  // namespace
}  // namespace livetest
