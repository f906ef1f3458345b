// The push rule: read from the store or fetched, sent with its retries, and the push settings
// screen that shows it and stores and sends it on leaving (the desktop's notification answer
// scripted).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountTestEnvironment.h"
#include "account/settings/PushNotifiSettingManager.h"
#include "account/settings/PushNotificationsSettingTableCell.h"
#include "account/settings/PushNotificationsSettingViewController.h"
#include "dataservice/SystemSettingDataBase.h"
#include "peers/world/WorldReplies.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "support/NotificationLog.h"

namespace {

namespace ui = platform::ui;

PushSettingItem rule(const std::string& isOpen, const std::string& mdr) {
  PushSettingItem item;
  item.isOpen = isOpen;
  item.shake = "0";
  item.ring = "1";
  item.mdr = mdr;
  item.mdrStart = "22:00";
  item.mdrEnd = "8:00";
  return item;
}

struct PushFixture {
  AccountTestEnvironment env;
  std::shared_ptr<SystemSettingDataBase> store = SystemSettingDataBase::make();
  std::shared_ptr<PushNotifiSettingManager> manager = PushNotifiSettingManager::make(store);

  PushFixture() {
    // The current user (the guest's record) is account 880001.
    if (auto user = UserManager::shareUserManager().userItem()) user->userID = "880001";
  }
  void canShowNotifications(bool can) {
    ui::Application::shared().setNotificationPermission([can] { return can; });
  }
  // Stores a rule as if an earlier visit had.
  void storeRule(const PushSettingItem& item) {
    bool done = false;
    store->insertPushSettingWithItem(item, "880001", [&](bool) { done = true; });
    ASSERT_TRUE(env.waitFor([&] { return done; }));
  }
  std::shared_ptr<PushNotificationsSettingViewController> open() {
    auto screen = PushNotificationsSettingViewController::make(manager);
    env.push(screen);
    return screen;
  }
  // Pops and lets the screen go; its rule is then stored and sent.
  void leave(std::shared_ptr<PushNotificationsSettingViewController>& screen) {
    screen->onBack(*std::make_shared<ui::Control>());
    env.settle();
    screen.reset();
    env.settle();
  }
  std::shared_ptr<PushNotificationsSettingTableCell> cell(PushNotificationsSettingViewController& screen, int section) {
    return std::dynamic_pointer_cast<PushNotificationsSettingTableCell>(
        screen.cellForRowAtIndexPath(*screen.tableView(), {section, 0}));
  }
};

}  // namespace

TEST(PushSettings, WithoutNotificationsOnlyTheClosedRowShowsAndTheRuleSaysSo) {
  PushFixture f;
  f.canShowNotifications(false);
  auto screen = f.open();
  EXPECT_EQ(screen->numberOfSectionsInTableView(*screen->tableView()), 1);
  const auto row = f.cell(*screen, 0);
  EXPECT_EQ(row->labelTitle()->text(), "接收新消息通知");
  EXPECT_TRUE(row->showsSecondTitle());
  EXPECT_EQ(row->labelSecond()->text(), "已关闭");
  // The footer tells where a desktop user switches notifications, not a phone's settings.
  const auto footer = screen->viewForFooterInSection(*screen->tableView(), 0);
  ASSERT_TRUE(footer && !footer->subviews().empty());
  const auto text = std::dynamic_pointer_cast<platform::ui::Label>(footer->subviews().front())->text();
  EXPECT_NE(text.find("桌面系统的\"设置\"-\"通知\""), std::string::npos) << text;
  for (const char* phone : {"iPhone", "通知中心"}) EXPECT_EQ(text.find(phone), std::string::npos) << text;
  f.leave(screen);
  ASSERT_TRUE(f.env.waitFor([&] { return !f.env.seen("/user/pushrule.do").empty(); }));
  EXPECT_EQ(f.env.seen("/user/pushrule.do").back().params.at("is_open"), "0");
  ASSERT_TRUE(f.env.waitFor([&] { return f.store->selectPushSettingDBItem()->isOpen == "0"; }));
}

TEST(PushSettings, TheQuietSwitchFollowsTheStoredRuleOrStaysOnWithoutOne) {
  struct Case {
    std::optional<std::string> storedMdr;  // none: nothing stored
    bool on;
  };
  for (const auto& c : {Case{"0", false}, Case{"1", true}, Case{std::nullopt, true}}) {
    PushFixture f;
    f.canShowNotifications(true);
    if (c.storedMdr) f.storeRule(rule("1", *c.storedMdr));
    if (!c.storedMdr) {
      // The server is asked, and its answer comes too late to move the switch.
      f.env.service.setHandler("/user/getpushrule.do", [](const peers::HttpServicePeer::Seen&) {
        return peers::world::ok({{"is_open", "1"}, {"shake", "0"}, {"ring", "1"}, {"mdr", "0"}});
      });
    }
    auto screen = f.open();
    EXPECT_EQ(screen->numberOfSectionsInTableView(*screen->tableView()), 2);
    EXPECT_FALSE(f.cell(*screen, 0)->showsSecondTitle());
    const auto quiet = f.cell(*screen, 1);
    EXPECT_EQ(quiet->labelTitle()->text(), "免打扰");
    EXPECT_EQ(quiet->accessoryView(), screen->distractionFreeSwitch());
    EXPECT_EQ(screen->distractionFreeSwitch()->isOn(), c.on);
    if (c.storedMdr) {
      EXPECT_TRUE(f.env.seen("/user/getpushrule.do").empty());
    } else {
      EXPECT_TRUE(f.env.waitFor([&] { return !f.env.seen("/user/getpushrule.do").empty(); }));
      f.env.settle();
      EXPECT_TRUE(screen->distractionFreeSwitch()->isOn());  // the late "0" leaves it
    }
  }
}

TEST(PushSettings, LeavingUntouchedStoresAndSendsTheRuleOfTheScreen) {
  PushFixture f;
  f.canShowNotifications(true);
  f.storeRule(rule("1", "0"));
  auto screen = f.open();
  testsupport::NotificationLog log({PushNotificationSettingChangedNotification});
  f.leave(screen);
  ASSERT_TRUE(f.env.waitFor([&] { return !f.env.seen("/user/pushrule.do").empty(); }));
  const auto sent = f.env.seen("/user/pushrule.do").back().params;
  const std::map<std::string, std::string> expected = {
      {"is_open", "1"},       {"shake", "0"},      {"ring", "1"},          {"mdr", "0"},
      {"mdr_start", "22:00"}, {"mdr_end", "8:00"}, {"kuvkuv_id", "880001"}};
  EXPECT_EQ(sent, expected);
  // Stored on leaving and again from the server's answer.
  ASSERT_TRUE(f.env.waitFor([&] { return log.count(PushNotificationSettingChangedNotification) >= 2; }));
  EXPECT_EQ(f.manager->pushSettingItem()->mdr, "0");
  EXPECT_EQ(f.manager->retryCount(), 0);
}

TEST(PushSettings, AFailingServerGetsExactlyThreeSends) {
  PushFixture f;
  f.env.service.setHandler("/user/pushrule.do",
                           [](const peers::HttpServicePeer::Seen&) { return peers::world::refused(301, "busy"); });
  f.manager->sendSetPushSettingRequest(rule("1", "1"));
  ASSERT_TRUE(f.env.waitFor([&] { return f.env.seen("/user/pushrule.do").size() >= 3; }));
  // Nothing further comes however long one waits.
  // Half a second of real time for a fourth send to show, if one came.
  f.env.loop.runUntil([] { return false; }, std::chrono::milliseconds(500));
  EXPECT_EQ(f.env.seen("/user/pushrule.do").size(), 3u);
  EXPECT_EQ(f.manager->retryCount(), PushNotifiSettingManager::kMaxSends);
}

TEST(PushSettings, AStoredRuleWithAnEmptyIsOpenCountsAsNone) {
  PushFixture f;
  f.storeRule(rule("", "0"));
  testsupport::NotificationLog log({PushNotificationSettingChangedNotification});
  EXPECT_FALSE(f.manager->getPushSettingrule());
  ASSERT_TRUE(f.env.waitFor([&] { return log.count(PushNotificationSettingChangedNotification) == 1; }));
  EXPECT_EQ(f.env.seen("/user/getpushrule.do").back().params.at("kuvkuv_id"), "880001");
  ASSERT_TRUE(f.manager->pushSettingItem());
  EXPECT_EQ(f.manager->pushSettingItem()->isOpen, "1");  // the service's rule
  // Now stored: the next read needs no server.
  const size_t asked = f.env.seen("/user/getpushrule.do").size();
  EXPECT_TRUE(f.manager->getPushSettingrule());
  EXPECT_EQ(f.env.seen("/user/getpushrule.do").size(), asked);
}

TEST(PushSettings, ARuleSavedWhileTheStoreHoldsNoneIsKept) {
  PushFixture f;
  f.manager->savePushSettingItem(rule("1", "1"));
  ASSERT_TRUE(f.env.waitFor([&] { return f.manager->pushSettingItem().has_value(); }));
  const auto stored = f.store->selectPushSettingDBItem();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->mdr, "1");
  EXPECT_EQ(stored->isOpen, "1");
}
