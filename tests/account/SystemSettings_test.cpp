// The settings menu: its rows by channel, the cache's size text, measuring and emptying the cache
// (scripted caches and the real ones of the test's sandbox), the update row and the store page.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AccountTestEnvironment.h"
#include "BubbleText.h"
#include "account/ServProvisionViewController.h"
#include "account/personal/PersonalHomeTableCell.h"
#include "account/settings/SettingsHooks.h"
#include "account/settings/SettingsMenu.h"
#include "account/settings/SystemSettingsViewController.h"
#include "dataservice/ImageFileManager.h"
#include "dataservice/ResponseCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace {

namespace ui = platform::ui;

// Walks the rows up to rowCount, so a count that disagrees with the rows shows up as a title too
// many or too few in the comparison.
std::vector<std::string> titles(int section, bool channelZero) {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(SettingsMenu::rowCount(section, channelZero)));
  for (int row = 0; row < SettingsMenu::rowCount(section, channelZero); ++row) {
    out.emplace_back(SettingsMenu::row(section, row, channelZero).title);
  }
  return out;
}

// Caches whose size and clearing the test scripts.
struct ScriptedCaches {
  // Atomic, so that the closures below can run on another thread while the test changes or reads
  // the values.
  std::atomic<int64_t> bytes{0};
  std::atomic<bool> measured{true};  // false: the measuring waits
  std::atomic<int> clears{0};
  // Both closures keep a pointer to this struct, so it has to be alive whenever they run. Clearing
  // only counts the call and leaves bytes as it was: a button that reads 0M afterwards did not get
  // that from a new measuring.
  SystemSettingsViewController::Caches caches() {
    return {.sizeInBytes =
                [this] {
                  while (!measured) std::this_thread::yield();
                  // Read after the wait, so a measuring held back by the flag reports the bytes as
                  // they are at its release.
                  return bytes.load();
                },
            .clear = [this] { ++clears; }};
  }
};

// Opens the settings screen on the environment's navigation stack and acts on it by calling the
// controller's own handlers. Members go in reverse order: the fixture's reference to the screen
// first, the environment last.
struct SettingsFixture {
  AccountTestEnvironment env;
  ScriptedCaches scripted;
  std::shared_ptr<SystemSettingsViewController> screen;

  // The hooks and the store page opener are shared by the whole process. Without this reset,
  // closures set by one test would still answer in the next.
  ~SettingsFixture() {
    SettingsHooks::shared() = {};
    PersonalHomeTableCell::storePageOpener() = nullptr;
  }
  // Without caches of its own, a test gets the scripted ones. A second call replaces screen, and
  // the helpers below then look at the new one.
  void open(const std::string& channel, std::optional<SystemSettingsViewController::Caches> caches = std::nullopt) {
    screen = SystemSettingsViewController::make(channel, caches ? *caches : scripted.caches());
    env.push(screen);
  }
  // A button without a title reads as empty text, so waitForTitle goes on waiting instead of
  // reading an empty optional.
  std::string buttonTitle() const { return screen->cleanCacheBtn()->currentTitle().value_or(""); }
  bool waitForTitle(const std::string& title) {
    return env.waitFor([&] { return buttonTitle() == title; });
  }
  // Searches the window's direct subviews, not the screen's, and gives null when no question is
  // up.
  std::shared_ptr<CommandAlertView> shownAlert() const {
    for (const auto& view : env.window->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(view)) return alert;
    }
    return nullptr;
  }
  // Presses the clear button and answers the question with `button`.
  void clearAnswering(int64_t button) {
    // Calls the press handler and then the answer handler directly, without touching the alert's
    // own buttons. The ASSERT below leaves only this helper when it fails; the calling test goes
    // on.
    screen->onClickToCleanCache(*screen->cleanCacheBtn());
    const auto alert = shownAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->tag(), SystemSettingsViewController::kCleanAlertTag);
    EXPECT_EQ(alert->titleLabel()->text(), SystemSettingsViewController::kCleanQuestion);
    screen->commandAlert(*alert, button);
    BaseUIViewController::alertViewExist();
  }
  // Asks the screen for the cell as its table would. Each call asks anew, so a test that checks
  // and presses one cell keeps the pointer.
  std::shared_ptr<PersonalHomeTableCell> cell(int section, int row) {
    auto& table = *screen->systemSettingTableView();
    return std::dynamic_pointer_cast<PersonalHomeTableCell>(screen->cellForRowAtIndexPath(table, {section, row}));
  }
};

}  // namespace

TEST(SystemSettings, TheMenuRowsFollowTheChannel) {
  EXPECT_EQ(titles(0, false), std::vector<std::string>{"消息推送"});
  EXPECT_EQ(titles(1, false), (std::vector<std::string>{"赞个好评，KuvKuv的妹子们感谢你哟~", "意见反馈"}));
  EXPECT_EQ(titles(2, false), (std::vector<std::string>{"检查更新", "服务条款", "关于我们"}));
  EXPECT_EQ(titles(2, true), (std::vector<std::string>{"服务条款", "关于我们"}));
  EXPECT_EQ(titles(1, true), titles(1, false));
  // On channel zero the update row is missing and the later rows move up by one: the terms go from
  // row 1 to row 0, and row 2 no longer exists. Destination and isUpdateRow have to shift together
  // with the titles.
  EXPECT_EQ(SettingsMenu::row(2, 0, true).destination, SettingsDestination::kTerms);
  EXPECT_EQ(SettingsMenu::row(2, 2, true).destination, SettingsDestination::kNone);  // outside the menu
  EXPECT_TRUE(SettingsMenu::isUpdateRow(2, 0, false));
  EXPECT_FALSE(SettingsMenu::isUpdateRow(2, 0, true));
}

TEST(SystemSettings, TheCacheSizeIsShownInMegabytesWithTwoDecimals) {
  // Bytes are divided by 1048576 and rounded to two decimals; a result of 0.00 is written as 0M.
  // 5000 gives 0.0048 and so 0M, 6000 gives 0.0057 and so 0.01M. The last case is 5120 + 117.74.
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0M"},
      {5000, "0M"},  // 0.0048 MiB reads 0.00
      {6000, "0.01M"},
      {1048576, "1.00M"},
      {1572864, "1.50M"},
      {int64_t{3} << 30, "3072.00M"},  // past 2 GiB: the whole size
      {(int64_t{5} << 30) + 123456789, "5237.74M"},
  };
  for (const auto& c : cases) EXPECT_EQ(SettingsMenu::cacheSizeText(c.bytes), c.text) << c.bytes;
}

TEST(SystemSettings, TheButtonShowsTheMeasuringTextThenTheSize) {
  SettingsFixture f;
  f.scripted.bytes = int64_t{3} * 1048576;
  // Held back before opening: otherwise the size could replace the measuring text before the first
  // check reads it.
  f.scripted.measured = false;
  f.open("1");
  EXPECT_EQ(f.buttonTitle(), "清空缓存 正在计算缓存大小...");
  EXPECT_EQ(f.screen->cleanCacheBtn()->tag(), SystemSettingsViewController::kCleanButtonTag);
  f.scripted.measured = true;
  EXPECT_TRUE(f.waitForTitle("清空缓存 3.00M"));
  EXPECT_EQ(f.screen->cacheSize(), "3.00M");
}

TEST(SystemSettings, ClearingReportsByTheSizeShownAndEndsAtZero) {
  struct Case {
    int64_t bytes;
    const char* bubble;
  };
  // A new fixture for each case, so the count of clears starts from zero.
  for (const auto& c : {Case{0, "缓存已清理成功"}, Case{int64_t{2} * 1048576, "缓存已全部清空"}}) {
    SettingsFixture f;
    f.scripted.bytes = c.bytes;
    f.open("1");
    // The bubble depends on the size shown, so the measuring has to be over before the button is
    // pressed.
    ASSERT_TRUE(f.waitForTitle("清空缓存 " + SettingsMenu::cacheSizeText(c.bytes)));
    f.clearAnswering(CommandAlertView::kRightButtonIndex);
    // Checked right after the answer, while the cleaning is under way. A missing HUD compares as
    // empty text and fails the check without a null access.
    EXPECT_EQ(f.screen->HUD() ? f.screen->HUD()->labelText() : "", SystemSettingsViewController::kCleaning);
    ASSERT_TRUE(f.env.waitFor([&] { return !f.screen->isCleaning(); }));
    EXPECT_EQ(f.scripted.clears, 1);
    EXPECT_EQ(menuBubbleText(*f.screen), c.bubble);
    // Zero in both cases, although the scripted cache still reports its old bytes.
    EXPECT_EQ(f.buttonTitle(), "清空缓存 0M");
  }
}

TEST(SystemSettings, CancellingTheQuestionLeavesTheCacheAlone) {
  SettingsFixture f;
  f.scripted.bytes = 1048576;
  f.open("1");
  ASSERT_TRUE(f.waitForTitle("清空缓存 1.00M"));
  f.clearAnswering(CommandAlertView::kLeftButtonIndex);
  // Gives a clearing started by mistake the time to run, so the zero below means something.
  f.env.settle();
  EXPECT_EQ(f.scripted.clears, 0);
  EXPECT_FALSE(f.screen->HUD());
  EXPECT_EQ(f.buttonTitle(), "清空缓存 1.00M");
}

TEST(SystemSettings, TheRealCachesOfTheSandboxAreMeasuredAndEmptied) {
  SettingsFixture f;
  ImageFileManager::rebuildRootStoragePath();
  f.open("1", SystemSettingsViewController::applicationCaches());
  ASSERT_TRUE(f.waitForTitle("清空缓存 0M"));  // nothing cached yet
  // The first screen goes away, so that the next open builds a new one, which measures the cache
  // with the response in it.
  f.env.navigation->popViewControllerAnimated(false);
  f.env.settle();
  // The body alone is 3145728 bytes, exactly 3.00M. Up to about 5200 bytes stored beside it would
  // still round to the same text.
  ResponseCache::sharedCache().store("http://127.0.0.1:1/big.do", true, std::string(size_t{3} * 1048576, 'b'), {}, 200,
                                     60);
  f.open("1", SystemSettingsViewController::applicationCaches());
  ASSERT_TRUE(f.waitForTitle("清空缓存 3.00M"));
  f.clearAnswering(CommandAlertView::kRightButtonIndex);
  ASSERT_TRUE(f.env.waitFor([&] { return !f.screen->isCleaning(); }));
  EXPECT_EQ(menuBubbleText(*f.screen), "缓存已全部清空");
  // Looks in the cache itself, as the button's 0M alone would not prove that anything was removed.
  EXPECT_FALSE(ResponseCache::sharedCache().storedResponse("http://127.0.0.1:1/big.do"));
}

TEST(SystemSettings, ChannelZeroStartsTheLastSectionWithTheTerms) {
  SettingsFixture f;
  f.open("0");
  auto& table = *f.screen->systemSettingTableView();
  EXPECT_EQ(f.screen->numberOfRowsInSection(table, 2), 2);
  EXPECT_EQ(f.cell(2, 0)->titleLab->text(), "服务条款");
  EXPECT_EQ(f.cell(2, 1)->titleLab->text(), "关于我们");
  EXPECT_FALSE(f.cell(2, 0)->arrowImgView->isHidden());
  f.screen->didSelectRowAtIndexPath(table, {2, 0});
  f.env.settle();
  EXPECT_TRUE(std::dynamic_pointer_cast<ServProvisionViewController>(f.env.top()));
}

TEST(SystemSettings, TheUpdateRowShowsTheButtonForANewVersionElseTheVersion) {
  for (const bool newer : {false, true}) {
    SettingsFixture f;
    // Set before the screen opens, so the cells are built with the answer in place.
    SettingsHooks::shared().haveNewVersion = [newer] { return newer; };
    // Ignores its argument and opens a fixed address: the check is whether the button reaches this
    // opener.
    PersonalHomeTableCell::storePageOpener() = [](const std::string&) {
      ui::Application::shared().openURL("https://www.kuvkuv.com/download?app_id=1001");
    };
    ui::Application::shared().setUrlOpener(
        {.canOpenURL = [](const std::string&) { return true; }, .openURL = [](const std::string&) { return true; }});
    f.open("1");
    const auto update = f.cell(2, 0);
    EXPECT_EQ(update->titleLab->text(), "检查更新");
    EXPECT_TRUE(update->arrowImgView->isHidden());
    EXPECT_EQ(update->updataBtn->isHidden(), !newer);
    EXPECT_EQ(update->versionLab->isHidden(), newer);
    // The row itself opens nothing; the button opens the store page.
    const size_t depth = f.env.depth();
    f.screen->didSelectRowAtIndexPath(*f.screen->systemSettingTableView(), {2, 0});
    f.env.settle();
    EXPECT_EQ(f.env.depth(), depth);
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
    // Sent straight to the button, so it also works in the pass where the button is hidden; the
    // page opens in both.
    update->updataBtn->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_EQ(ui::Application::shared().openedURLs(),
              std::vector<std::string>{"https://www.kuvkuv.com/download?app_id=1001"});
  }
}

TEST(SystemSettings, TheReviewRowOpensTheStorePageOnlyWhenTheSystemCanOpenIt) {
  for (const bool canOpen : {true, false}) {
    SettingsFixture f;
    SettingsHooks::shared().storePageUrl = [] { return std::string("https://www.kuvkuv.com/download?app_id=1001"); };
    // openURL would succeed in both passes, so the answer of canOpenURL alone decides whether an
    // address is recorded.
    ui::Application::shared().setUrlOpener({.canOpenURL = [canOpen](const std::string&) { return canOpen; },
                                            .openURL = [](const std::string&) { return true; }});
    f.open("1");
    const size_t depth = f.env.depth();
    f.screen->didSelectRowAtIndexPath(*f.screen->systemSettingTableView(), {1, 0});
    f.env.settle();
    EXPECT_EQ(ui::Application::shared().openedURLs().size(), canOpen ? 1u : 0u);
    EXPECT_EQ(f.env.depth(), depth);
  }
}

TEST(SystemSettings, RowsWithAScreenOpenAFreshOneEachTime) {
  SettingsFixture f;
  f.open("1");
  auto& table = *f.screen->systemSettingTableView();
  f.screen->didSelectRowAtIndexPath(table, {2, 1});
  f.env.settle();
  // Kept until the end of the test. Were the first screen freed, the second could be given the
  // same address and look like the same object.
  const auto first = f.env.top();
  EXPECT_TRUE(std::dynamic_pointer_cast<ServProvisionViewController>(first));
  f.env.navigation->popViewControllerAnimated(false);
  f.env.settle();
  f.screen->didSelectRowAtIndexPath(table, {2, 1});
  f.env.settle();
  EXPECT_NE(f.env.top(), first);
  EXPECT_TRUE(std::dynamic_pointer_cast<ServProvisionViewController>(f.env.top()));
}
