// Scrolling the room's audience tab with 60 users: one frame is a step of the list's offset (rows
// leave, cells are reused and set up again with their badges, identity strips and portraits) and
// the drawing of the tab at 2 pixels per point. The goal is a frame within 16 ms on one core
// (`taskset -c 0`); the median of the repetitions is the figure to state.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "BenchTempDir.h"
#include "dataservice/UserItem.h"
#include "platform/AppFolders.h"
#include "platform/TestMainLoop.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Window.h"
#include "roomchat/roominfo/QVRoomInfoLiteTab.h"

namespace ui = platform::ui;

namespace {

constexpr int kUsers = 60;
constexpr double kStep = 7;  // points per frame: about a slow flick at 60 frames per second
// The tab's page in the room screen: the chat area less the tab strip.
constexpr ui::Rect kPage{0, 0, 320, 270};

// A room of 60 users of every role, diamond grade, nobility and star badge.
class BenchRoom : public RoomMembers {
 public:
  BenchRoom() {
    for (int i = 0; i < kUsers; ++i) {
      auto user = std::make_shared<UserItem>();
      user->userID = i % 7 == 6 ? "9000000000" + std::to_string(i) : std::to_string(3000000 + i);
      user->userName = "听众" + std::to_string(i);
      user->rule = i % 3 == 0 ? (i / 3) % 9 : 0;
      user->redDiamondLevel = i % 4 == 1 ? 1 + i % 7 : 0;
      user->yellowDiamondLevel = i % 5 == 2 ? 1 + i % 3 : 0;
      user->nobility = i % 6 == 3 ? 1 + (i / 6) % 6 : 0;
      user->isPurpleStar = i % 8 == 5;
      user->isCelebrityStar = i % 9 == 4;
      user->isFamousStar = i % 10 == 7;
      if (i % 11 == 6) user->dynamicIconUrl = "http://127.0.0.1:9/pic/2097_5.bmp";
      user->setCanSendTextMessage(i % 9 != 8);
      users_.push_back(user);
    }
  }
  [[nodiscard]] std::string currentRoomID() const override { return "10001"; }
  [[nodiscard]] std::string currentRoomName() const override { return "基准房间"; }
  [[nodiscard]] std::string currentRoomUrlString() const override { return {}; }
  [[nodiscard]] std::optional<UserList> usersList() const override { return users_; }
  [[nodiscard]] UserPtr userWithId(const std::string&) const override { return nullptr; }
  platform::ObserverToken observeUsersList(std::function<void()>) override { return {}; }
  [[nodiscard]] std::optional<std::string> currentMicUserID() const override { return std::nullopt; }
  [[nodiscard]] std::optional<std::string> leftMicUserID() const override { return std::nullopt; }
  [[nodiscard]] std::optional<std::string> rightMicUserID() const override { return std::nullopt; }
  [[nodiscard]] int32_t currentMicIndex() const override { return 0; }
  void updateMicUserItem(const UserItem&) override {}
  bool controlUserSendTextWithUserId(const std::string&, bool) override { return false; }
  bool kickUserOutRoomWithUserId(const std::string&, const std::string&) override { return false; }
  void setAllPlayerAudioEnable(bool) override {}

 private:
  UserList users_;
};

void BM_AudienceScrollFrame(benchmark::State& state) {
  const std::filesystem::path dir = benchsupport::MakeTempDir("audience-bench");
  platform::AppFolders::setSandboxRoot(dir);
  platform::TestMainLoop loop;
  auto context = std::make_shared<RoomContext>();
  context->members = std::make_shared<BenchRoom>();
  auto tab = QVRoomInfoLiteTab::make(context);
  auto window = std::make_shared<ui::Window>(kPage);
  window->setRootViewController(tab);
  window->makeKeyAndVisible();
  loop.runUntilIdle();
  const auto& table = tab->listTableView();
  const double end = table->maximumContentOffset().y;
  double y = 0;
  double direction = 1;
  for (auto _ : state) {
    y += direction * kStep;
    if (y > end || y < 0) {
      direction = -direction;
      y += 2 * direction * kStep;
    }
    table->setContentOffset({0, y});
    table->layoutIfNeeded();
    benchmark::DoNotOptimize(ui::renderView(*tab->view(), 2));
  }
  state.counters["rows"] = static_cast<double>(tab->audience().count());
  window.reset();
  tab.reset();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_AudienceScrollFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
