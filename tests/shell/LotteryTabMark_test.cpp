// The personal tab's mark as the lottery's daily badge: shown exactly while the personal
// centre's lottery entrance is open and the badge is due, read at load and on every badge
// announcement.
#include <gtest/gtest.h>

#include <memory>

#include "ShellTestEnvironment.h"
#include "platform/NotificationCenter.h"
#include "roomkit/NewbieTasks.h"
#include "roomkit/RoomActivities.h"
#include "shell/main/MainViewController.h"
#include "support/roomkit/ScriptedLotteryManager.h"

namespace {

class LotteryTabMarkTest : public ::testing::Test {
 protected:
  void SetUp() override { RoomActivities::shared().lotteryManager = lottery; }
  void TearDown() override { RoomActivities::shared().lotteryManager = nullptr; }
  bool marked() const { return main && main->markWithTag(MainViewController::kTaskMarkTag) != nullptr; }
  void announce() {
    platform::NotificationCenter::defaultCenter().post(LuckyDrawEntranceBadgeShowStateNotification);
    env.loop.runUntilIdle();
  }

  ShellTestEnvironment env;
  std::shared_ptr<testsupport::ScriptedLotteryManager> lottery =
      std::make_shared<testsupport::ScriptedLotteryManager>();
  std::shared_ptr<MainViewController> main;
};

TEST_F(LotteryTabMarkTest, ShownAtLoadOnlyWithTheEntranceOpenAndTheBadgeDue) {
  struct Case {
    bool meOpen;
    bool badge;
    bool marked;
  };
  for (const Case c :
       {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}, Case{false, false, false}}) {
    lottery->meOpen = c.meOpen;
    lottery->badge = c.badge;
    main = MainViewController::make();
    main->view();
    EXPECT_EQ(marked(), c.marked) << "entrance " << c.meOpen << " badge " << c.badge;
  }
}

TEST_F(LotteryTabMarkTest, FollowsTheBadgeAnnouncementsAndTakesATaskMarkAlong) {
  main = MainViewController::make();
  main->view();
  ASSERT_FALSE(marked());
  lottery->meOpen = true;
  lottery->badge = true;
  announce();
  EXPECT_TRUE(marked());
  // The lottery opened today: the badge goes.
  lottery->badge = false;
  announce();
  EXPECT_FALSE(marked());
  // A waiting task's mark is the same mark: a badge announcement with nothing due removes it.
  platform::NotificationCenter::defaultCenter().post(TaskReveiceNotification);
  env.loop.runUntilIdle();
  ASSERT_TRUE(marked());
  announce();
  EXPECT_FALSE(marked());
}

TEST_F(LotteryTabMarkTest, NoLotteryManagerMeansNoMark) {
  RoomActivities::shared().lotteryManager = nullptr;
  main = MainViewController::make();
  main->view();
  announce();
  EXPECT_FALSE(marked());
}

}  // namespace
