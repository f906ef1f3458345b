// Notice counts, the notices tab and a category's notices, against a loopback service.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ShellTestEnvironment.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserManager.h"
#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/graphics/TextMeasurer.h"
#include "platform/ui/Label.h"
#include "screens/CommandAlertView.h"
#include "screens/QVNavigationController.h"
#include "shell/ShellNotifications.h"
#include "shell/messages/MessageDetailViewController.h"
#include "shell/messages/MessageTableCell.h"
#include "shell/messages/MessageTipView.h"
#include "shell/messages/MessageViewController.h"
#include "shell/messages/NoticeRules.h"
#include "shell/messages/NoticeTipsManager.h"

namespace {

using Json = nlohmann::ordered_json;
namespace ui = platform::ui;

// Every value is a string, even the count and the time, so tests can pass counts that are not
// numbers. Type "1" is the microphone category and any other type is named as the system one.
Json category(const std::string& type, const std::string& count, const std::string& content = "新的通知",
              const std::string& time = "1700000000000") {
  return {{"notice_id", "9"}, {"type", type},       {"type_name", type == "1" ? "上麦通知" : "系统通知"},
          {"num", count},     {"content", content}, {"timestamp", time},
          {"icon", ""}};
}

// Wraps the list in an envelope with the code "0", which stands for success; the badge test sends
// "500" for a failure.
peers::HttpServicePeer::Reply listReply(const Json& list) {
  peers::HttpServicePeer::Reply reply;
  reply.body = peers::HttpServicePeer::envelope("0", "", Json{{"list", list}}.dump());
  return reply;
}

// Both the counter and the notices tab ask the first path; the second serves the notices of a
// single category.
constexpr char kListPath[] = "/notice/getnoticelistwithinfo.do";
constexpr char kDetailsPath[] = "/notice/getnoticelist.do";

// ---- Counts ------------------------------------------------------------------------------------

class NoticeCountsTest : public ::testing::Test {
 protected:
  // The clock is real because the answers come from a loopback service, so the waits take actual
  // time, with a limit of 30 seconds.
  ShellTestEnvironment env{platform::ClockMode::Real};
  // Each test has its own counter, apart from the shared manager whose total the screen tests
  // read.
  std::shared_ptr<NoticeTipsManager> counter = NoticeTipsManager::make();
  int posts = 0;
  platform::ObserverToken token = platform::NotificationCenter::defaultCenter().observe(
      MessageGotNewMessageNotification, nullptr, [this](const auto&) { ++posts; });

  // Answers the next count request with `list` and waits until the counter has taken the answer
  // (a count answer always writes the total, so a total no answer can give marks the wait).
  void answer(const Json& list) {
    env.service.setReply(kListPath, listReply(list));
    counter->setTotalNoticeNum(kNotAnswered);
    counter->requestMesaageTip();
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on to its own
    // checks.
    ASSERT_TRUE(env.loop.runUntil([&] { return counter->totalNoticeNum() != kNotAnswered; }, std::chrono::seconds(30)));
  }
  static constexpr int32_t kNotAnswered = -1;
};

TEST_F(NoticeCountsTest, CountsAreSummedAndAnnouncedOnlyWhenAboveZero) {
  struct Case {
    std::vector<std::string> counts;
    int32_t total;
    int posts;
  };
  // A count that is not a number adds nothing, so "x" and "2" give 2. A total of zero, from zero
  // counts or from an empty list, announces nothing.
  const Case cases[] = {{{"3", "0"}, 3, 1}, {{"0", "0"}, 0, 0}, {{"x", "2"}, 2, 1}, {{}, 0, 0}};
  for (const auto& c : cases) {
    // The counter and its observer live through all the cases, so the number of posts has to start
    // again for each.
    posts = 0;
    Json list = Json::array();
    for (const auto& n : c.counts) list.push_back(category("2", n));
    answer(list);
    EXPECT_EQ(counter->totalNoticeNum(), c.total);
    EXPECT_EQ(posts, c.posts);
  }
}

TEST_F(NoticeCountsTest, TheBadgeShowsTheTotalInTheBackgroundAndAnAnswerClearsItFirst) {
  counter->startTrack();
  answer(Json::array({category("1", "5")}));
  auto& center = platform::NotificationCenter::defaultCenter();
  // Entering the background writes the total to the app's badge and stops the tracking; coming
  // back starts it again.
  center.post(platform::UIApplicationDidEnterBackgroundNotification);
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 5);
  EXPECT_FALSE(counter->isStart());
  center.post(platform::UIApplicationWillEnterForegroundNotification);
  EXPECT_TRUE(counter->isStart());
  // A failed answer clears the badge and the total.
  peers::HttpServicePeer::Reply broken;
  broken.body = peers::HttpServicePeer::envelope("500", "坏了", "{}");
  env.service.setReply(kListPath, broken);
  counter->requestMesaageTip();
  // The total was 5, so reaching zero marks the moment when the failed answer was taken.
  ASSERT_TRUE(env.loop.runUntil([&] { return counter->totalNoticeNum() == 0; }, std::chrono::seconds(30)));
  EXPECT_EQ(ui::Application::shared().applicationIconBadgeNumber(), 0);
}

TEST_F(NoticeCountsTest, TheRequestCarriesTheNewestSystemNoticeSeen) {
  // A manager separate from the counter: the id reaches the request through the stored user
  // defaults, not through a shared object.
  MessageManager manager;
  manager.savingLatestSysNoticeId("41");
  manager.savingLatestSysNoticeId("");  // an empty id keeps the stored one
  answer(Json::array());
  EXPECT_EQ(env.service.requests().back().params.at("last_id"), "41");
}

TEST(NoticeMark, ShowsCountsHidesNothingAndZero) {
  struct Case {
    std::optional<std::string> count;
    bool hidden;
    std::string shown;
  };
  // A missing count, zero and text such as "abc" hide the mark, although its text is still set.
  // "N" is shown as it is, and 250 is replaced by dots.
  const Case cases[] = {{std::nullopt, true, ""}, {"0", true, "0"},     {"3", false, "3"},
                        {"N", false, "N"},        {"abc", true, "abc"}, {"250", false, "..."}};
  for (const auto& c : cases) {
    // Names the case in a failure message, with "nil" for a missing count.
    SCOPED_TRACE(c.count.value_or("nil"));
    MessageTipView mark(ui::Rect{0, 0, 20, 20});
    mark.setTipNum(c.count);
    EXPECT_EQ(mark.isHidden(), c.hidden);
    EXPECT_EQ(mark.shownText(), c.shown);
  }
}

TEST(NoticeRules, TheTotalAfterOpeningNeverGoesBelowZero) {
  // The opened category's count is taken off the total: 7 - 3 = 4. 2 - 3 would be negative and
  // becomes 0, and "x" takes nothing off, so 5 stays.
  EXPECT_EQ(NoticeRules::totalAfterOpening(7, "3"), 4);
  EXPECT_EQ(NoticeRules::totalAfterOpening(2, "3"), 0);
  EXPECT_EQ(NoticeRules::totalAfterOpening(5, "x"), 5);
  // The sum stops at the largest 32-bit value: 2147483647 + 9 would overflow.
  EXPECT_EQ(NoticeRules::unreadTotal({MessageItem(Json{{"num", "2147483647"}}), MessageItem(Json{{"num", "9"}})}),
            2147483647);
}

TEST(NoticeRules, ATimeOfZeroIsEmptyAndOnlyWebAddressesOpen) {
  // The same moment serves as the notice's time and as the present, so the text for a fresh notice
  // does not depend on how fast the test runs.
  const auto now = std::chrono::system_clock::now();
  EXPECT_EQ(NoticeRules::timeText("0", now), "");
  EXPECT_EQ(NoticeRules::timeText("", now), "");
  EXPECT_EQ(
      NoticeRules::timeText(
          std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count()), now),
      "刚刚更新");
  for (const auto& [url, opens] : std::vector<std::pair<std::string, bool>>{{"http://a.b/c", true},
                                                                            {"HTTPS://a.b", true},
                                                                            {"javascript:alert(1)", false},
                                                                            {"file:///etc/passwd", false},
                                                                            {"kuvkuv://x", false},
                                                                            {"https://", false}}) {
    EXPECT_EQ(NoticeRules::isWebAddress(url), opens) << url;
  }
}

TEST(NoticeRules, OneLineOfTextGivesTheShortRow) {
  // 15-pt text: one line is 18 pt high in the scripted measurer; 205 pt hold 13 Chinese characters.
  platform::graphics::ScopedTextMeasurer scripted(std::make_shared<platform::graphics::ScriptedTextMeasurer>());
  // Six characters fit on one line and give 63. The next text has 21, more than the 13 that fit,
  // so it takes a second line: 63 + 18 = 81. An empty text still gets the height of one line.
  EXPECT_EQ(NoticeRules::detailRowHeight("今晚八点开播"), 63);
  EXPECT_EQ(NoticeRules::detailRowHeight("今晚八点音乐厅主播轮番登场送花即可参与抽奖"), 81);
  EXPECT_EQ(NoticeRules::detailRowHeight(""), 63);
}

// ---- The notices tab and a category's notices ------------------------------------------------------

class NoticeScreensTest : public ::testing::Test {
 protected:
  ShellTestEnvironment env{platform::ClockMode::Real};
  std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
  std::shared_ptr<MessageViewController> notices = MessageViewController::make();
  std::shared_ptr<QVNavigationController> navigation;

  // The stored notice id, the login state and the shared total belong to the whole process, so
  // they are reset here to keep one test from affecting the next.
  void SetUp() override {
    platform::UserDefaults::standard().removeObjectForKey(MessageManager::kLatestIdKey);
    UserManager::shareUserManager().setIsLogin(false);
    NoticeTipsManager::sharedManager()->setTotalNoticeNum(0);
    window->makeKeyAndVisible();
  }
  void TearDown() override { UserManager::shareUserManager().setIsLogin(false); }
  // Puts the notices tab on screen with the given answer. The reply has to be in place first,
  // because showing the tab sends the first request.
  void show(const Json& list) {
    env.service.setReply(kListPath, listReply(list));
    navigation = QVNavigationController::withRootViewController(notices);
    window->setRootViewController(navigation);
    ScreenHooks::setRootNavigationController(navigation);
    // Both conditions are needed: before the request goes out there may be no HUD either, so its
    // absence alone would not show that the answer has been handled.
    ASSERT_TRUE(env.loop.runUntil([&] { return env.service.requests().size() >= 1 && !notices->HUD(); },
                                  std::chrono::seconds(30)));
  }
  template <class Pred>
  void waitFor(Pred pred) {
    ASSERT_TRUE(env.loop.runUntil(pred, std::chrono::seconds(30)));
  }
  // Gives null when the row's cell is not a message cell, so callers check it before use.
  std::shared_ptr<MessageTableCell> row(int i) {
    return std::dynamic_pointer_cast<MessageTableCell>(notices->smartRefreshTableView()->cellForRowAtIndexPath({0, i}));
  }
  // The alert sits directly on the window, not in the screen's own view, so only the window's
  // subviews are searched.
  std::shared_ptr<CommandAlertView> openAlert() {
    for (const auto& view : window->subviews()) {
      if (auto alert = std::dynamic_pointer_cast<CommandAlertView>(view)) return alert;
    }
    return nullptr;
  }
};

TEST_F(NoticeScreensTest, RowsShowCountsPlaceholdersAndTimesAndTheTotalFollowsTheAnswer) {
  // The first category has no content, so its row shows a placeholder made with the category's
  // name. The second has count "0" and time "0", so its mark is hidden and its time is empty.
  show(Json::array({category("1", "3", ""), category("2", "0", "维护公告", "0")}));
  ASSERT_EQ(notices->categories().size(), 2u);
  EXPECT_EQ(NoticeTipsManager::sharedManager()->totalNoticeNum(), 3);
  auto first = row(0);
  auto second = row(1);
  ASSERT_TRUE(first && second);
  EXPECT_FALSE(first->noticeMarkView()->isHidden());
  EXPECT_EQ(first->noticeMarkView()->shownText(), "3");
  EXPECT_EQ(first->contentLabel()->text(), "暂无上麦通知");
  EXPECT_NE(first->timeLabel()->text(), "");
  EXPECT_TRUE(second->noticeMarkView()->isHidden());
  EXPECT_EQ(second->contentLabel()->text(), "维护公告");
  EXPECT_EQ(second->timeLabel()->text(), "");

  // A later answer sets the total again.
  env.service.setReply(kListPath, listReply(Json::array({category("2", "6")})));
  // A login makes the tab ask for its list again, which is why the new reply is set beforehand.
  platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);
  waitFor([&] { return notices->categories().size() == 1; });
  // The answer replaces the total instead of adding to it: 6, not 3 + 6 = 9.
  EXPECT_EQ(NoticeTipsManager::sharedManager()->totalNoticeNum(), 6);
}

TEST_F(NoticeScreensTest, AnEmptyListShowsTheTipWhosePictureAsksAgain) {
  show(Json::array());
  ASSERT_TRUE(notices->showsEmptyTip());
  // Taken before the refresh, so that the wait below can tell the new request from the first one.
  const size_t before = env.service.requests().size();
  env.service.setReply(kListPath, listReply(Json::array({category("2", "1")})));
  notices->refreshMessageList();
  // The tip goes as soon as the refresh is asked for, before the loop has run and an answer can
  // arrive.
  EXPECT_FALSE(notices->showsEmptyTip());
  waitFor([&] { return env.service.requests().size() > before && !notices->categories().empty(); });
  EXPECT_FALSE(notices->showsEmptyTip());
}

TEST_F(NoticeScreensTest, AGuestTappingMicrophoneNoticesIsAskedToLogIn) {
  show(Json::array({category("1", "2"), category("2", "0")}));
  auto& table = *notices->smartRefreshTableView();
  // Row 0 is of type "1", which needs a login. A guest therefore gets the alert, and the
  // navigation stack keeps its single screen.
  notices->didSelectRowAtIndexPath(table, {0, 0});
  auto alert = openAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->titleLabel()->text(), "温馨提示");
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  // "取消" does nothing; the right button opens the login page.
  notices->commandAlert(*alert, CommandAlertView::kLeftButtonIndex);
  EXPECT_EQ(navigation->viewControllers().size(), 1u);
  // The button press is delivered by calling the alert's callback directly with the button's
  // index.
  notices->commandAlert(*alert, CommandAlertView::kRightButtonIndex);
  // The outcome of this wait is not checked here, because the next line reports a page that never
  // came.
  env.loop.runUntil([&] { return navigation->viewControllers().size() == 2u; }, std::chrono::seconds(30));
  EXPECT_EQ(navigation->viewControllers().size(), 2u);
  const auto records = platform::Analytics::shared().records();
  const auto login = std::find_if(records.begin(), records.end(), [](const auto& r) { return r.name == "login"; });
  ASSERT_NE(login, records.end());
  // The login is logged under the name of the category that asked for it.
  EXPECT_EQ(login->attributes.at("label"), "上麦通知");

  // Logged in, the same tap opens the category's notices and clears the row's mark.
  navigation->popToRootViewControllerAnimated(false);
  UserManager::shareUserManager().setIsLogin(true);
  notices->didSelectRowAtIndexPath(table, {0, 0});
  env.loop.runUntil([&] { return navigation->viewControllers().size() == 2u; }, std::chrono::seconds(30));
  ASSERT_EQ(navigation->viewControllers().size(), 2u);
  EXPECT_TRUE(std::dynamic_pointer_cast<MessageDetailViewController>(navigation->viewControllers().back()));
}

TEST_F(NoticeScreensTest, OpeningTheSystemCategoryLowersTheTotalAndRemembersItsNewestNotice) {
  show(Json::array({category("2", "3")}));
  // Set only after `show`, whose answer has just written 3 as the total. Opening the category then
  // takes its count off: 7 - 3 = 4.
  NoticeTipsManager::sharedManager()->setTotalNoticeNum(7);
  // The kind in `act_type` decides what a tap does: "4" opens `param` if it is a web address, "2"
  // enters the room whose id is in `param`, and "3" does nothing. The first entry has the highest
  // id, 88, which is the one to be remembered.
  Json notices_ =
      Json::array({{{"notice_id", "88"}, {"content", "维护"}, {"act_type", "3"}, {"timestamp", "0"}},
                   {{"notice_id", "87"}, {"content", "旧的"}, {"act_type", "4"}, {"param", "javascript:x"}},
                   {{"notice_id", "86"}, {"content", "活动"}, {"act_type", "4"}, {"param", "https://e.x/a"}},
                   {{"notice_id", "85"}, {"content", "房间"}, {"act_type", "2"}, {"param", "1001"}}});
  env.service.setReply(kDetailsPath, listReply(notices_));
  std::shared_ptr<QVRoomItem> entered;
  ScreenHooks::setLiveRoomScreenMaker([&](const std::shared_ptr<QVRoomItem>& r, const std::optional<std::string>&) {
    entered = r;
    return std::make_shared<BaseUIViewController>();
  });
  // The category comes from the loaded list, so it carries the count of 3 that opening it
  // subtracts.
  auto details = MessageDetailViewController::make(notices->categories().front());
  navigation->pushViewController(details, false);
  waitFor([&] { return details->notices().size() == 4; });
  EXPECT_EQ(NoticeTipsManager::sharedManager()->totalNoticeNum(), 4);
  EXPECT_TRUE(details->showsTimeLine());
  // A newly made manager finds the id, so it was stored and not just held by the screen.
  EXPECT_EQ(MessageManager().latestSysNoticeId(), "88");

  auto& table = *details->smartRefreshTableView();
  // A baseline, because the list of opened addresses belongs to the shared application object; the
  // two taps that follow must leave it unchanged.
  const auto opened = ui::Application::shared().openedURLs().size();
  details->didSelectRowAtIndexPath(table, {0, 0});  // kind 3: nothing
  details->didSelectRowAtIndexPath(table, {0, 1});  // not a web address: not opened
  EXPECT_EQ(ui::Application::shared().openedURLs().size(), opened);
  details->didSelectRowAtIndexPath(table, {0, 2});
  ASSERT_EQ(ui::Application::shared().openedURLs().size(), opened + 1);
  EXPECT_EQ(ui::Application::shared().openedURLs().back(), "https://e.x/a");
  details->didSelectRowAtIndexPath(table, {0, 3});
  ASSERT_TRUE(entered);
  EXPECT_EQ(entered->roomId, "1001");

  // The next list request carries the remembered id.
  platform::NotificationCenter::defaultCenter().post(MessageGotNewMessageNotification);
  // The path is compared first, because `at` throws on a request that has no last_id, and the
  // newest request may still be one for a category's notices.
  waitFor([&] {
    const auto seen = env.service.requests();
    return seen.back().path == kListPath && seen.back().params.at("last_id") == "88";
  });
}

TEST_F(NoticeScreensTest, AnEmptyCategoryShowsItsOwnTip) {
  show(Json::array({category("1", "0")}));
  for (const auto& [type, text] :
       std::vector<std::pair<std::string, std::string>>{{"1", "暂无直播通知"}, {"2", "暂无系统通知"}}) {
    env.service.setReply(kDetailsPath, listReply(Json::array()));
    // Only the type is set, so the wording of the tip is seen to depend on nothing else in the
    // category.
    MessageItem item;
    item.messageType = type;
    auto details = MessageDetailViewController::make(item);
    navigation->pushViewController(details, false);
    waitFor([&] { return details->showsEmptyTip(); });
    EXPECT_EQ(details->emptyTipText(), text);
    EXPECT_FALSE(details->showsTimeLine());
    // Returns to the root so that the next type starts from the same navigation stack.
    navigation->popToRootViewControllerAnimated(false);
  }
}

}  // namespace
