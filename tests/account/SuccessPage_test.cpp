// The registration success page: which banners it keeps, the task conditions they set, the
// banner links, and where the enter control leads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AccountTestEnvironment.h"
#include "account/AccountNotifications.h"
#include "account/CommonWebViewController.h"
#include "account/RegisteredSuccessViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/ScrollDragSimulator.h"
#include "platform/ui/ScrollView.h"
#include "screens/PageControl.h"
#include "support/NotificationLog.h"

namespace {

QVActivityItem banner(const std::string& position, const std::string& qualified, const std::string& id = "7",
                      const std::string& link = {}, const std::string& taskFlag = "0") {
  QVActivityItem item;
  item.activityPosition = position;
  item.activityIsQualif = qualified;
  item.activityId = id;
  item.activityImage = "http://127.0.0.1:1/banner-" + id + ".png";
  item.activityWebProtocol = link;
  item.activityTaskFlag = taskFlag;
  item.activityName = "活动" + id;
  return item;
}

// Shows the page and waits for its own banner request to be answered (the service's new users'
// page and newbie tasks), so that answer cannot arrive later and replace the list or the task
// conditions a test sets.
void showPage(AccountTestEnvironment& env, const std::shared_ptr<RegisteredSuccessViewController>& screen) {
  env.push(screen);
  ASSERT_TRUE(env.waitFor([&] { return !screen->indexBannerItemArray().empty(); }));
}

std::vector<std::string> ids(const std::vector<QVActivityItem>& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const auto& i : items) out.push_back(i.activityId);
  return out;
}

TEST(SuccessPage, KeepsTheQualifiedNewUserBannersAndSetsTheTaskConditions) {
  struct Case {
    std::vector<QVActivityItem> list;
    std::vector<std::string> kept;
    bool meetBefore;
    bool meetAfter;
    bool showEnter;
  };
  const std::vector<Case> cases = {
      {{banner("index", "1", "1"), banner("room", "1", "2")}, {}, true, true, false},  // unchanged
      {{banner("reg_success", "0", "3")}, {}, false, false, false},
      {{banner("reg_success", "1", "7")}, {"7"}, true, false, false},
      {{banner("reg_success", "1", "7"), banner("reg_success", "1", "3", {}, "1")}, {"7", "3"}, false, true, true},
      {{banner("reg_success", "1", "3", {}, "0")}, {"3"}, false, true, false},
  };
  for (const auto& c : cases) {
    AccountTestEnvironment env;
    const auto screen = RegisteredSuccessViewController::make("880100", "tip");
    showPage(env, screen);
    env.tasks->meetTaskConditions = c.meetBefore;
    env.tasks->showUserTaskEnter = false;  // only ever raised: the service's answer may have raised it
    screen->activitiesArrived(c.list);
    EXPECT_EQ(ids(screen->indexBannerItemArray()), c.kept);
    EXPECT_EQ(env.tasks->meetTaskConditions, c.meetAfter);
    EXPECT_EQ(env.tasks->showUserTaskEnter, c.showEnter);
    const auto carousel = screen->advertisementScrollView();
    EXPECT_EQ(carousel != nullptr, !c.kept.empty());
    if (carousel) {
      EXPECT_EQ(carousel->totalPageCount(), static_cast<int>(c.kept.size()));
      EXPECT_EQ(carousel->tag(), RegisteredSuccessViewController::kCarouselTag);
      EXPECT_FALSE(carousel->superview());  // shown only when a picture arrives
    }
  }
}

TEST(SuccessPage, TheCarouselShowsWithItsFirstPictureAndTurnsEveryThreeAndAHalfSeconds) {
  AccountTestEnvironment env;
  const auto screen = RegisteredSuccessViewController::make("880100", "tip");
  showPage(env, screen);
  // The pictures are real ones from the service: no failed download closes the banner meanwhile.
  auto first = banner("reg_success", "1", "7");
  auto second = banner("reg_success", "1", "8");
  first.activityImage = env.service.baseUrl() + "/pic/anchor/banner-7.png";
  second.activityImage = env.service.baseUrl() + "/pic/anchor/banner-8.png";
  screen->activitiesArrived({first, second});
  const auto carousel = screen->advertisementScrollView();
  ASSERT_TRUE(carousel);
  const auto picture = std::make_shared<AsyncImageView>();
  screen->asyncImageViewLoadingFinish(*picture);
  env.settle();
  EXPECT_EQ(carousel->superview(), screen->view());
  EXPECT_DOUBLE_EQ(screen->contentView->frame().origin.y, 220);
  EXPECT_EQ(carousel->currentPageIndex(), 0);
  env.loop.advance(platform::seconds(3.5));
  env.settle();
  EXPECT_EQ(carousel->currentPageIndex(), 1);
  // A failed picture closes the whole banner area.
  screen->asyncImageViewLoadingFail(AsyncImageViewDownloadDelegate::kDownloadFailed, "x");
  env.settle();
  EXPECT_FALSE(screen->advertisementScrollView());
  EXPECT_FALSE(carousel->superview());
  EXPECT_DOUBLE_EQ(screen->contentView->frame().origin.y, 71);
}

// The banner whose picture lies under the middle of the carousel's scrolling page area.
int bannerShown(const platform::ui::ScrollView& pages) {
  const double middle = pages.contentOffset().x + pages.bounds().size.width / 2;
  for (const auto& view : pages.subviews()) {
    const int tag = view->tag();
    if (tag >= RegisteredSuccessViewController::kFirstBannerTag && view->frame().origin.x <= middle &&
        middle < view->frame().origin.x + view->frame().size.width) {
      return tag - RegisteredSuccessViewController::kFirstBannerTag;
    }
  }
  return -1;
}

std::shared_ptr<platform::ui::ScrollView> scrollingPart(const platform::ui::View& carousel) {
  for (const auto& view : carousel.subviews()) {
    if (auto pages = std::dynamic_pointer_cast<platform::ui::ScrollView>(view)) return pages;
  }
  return {};
}

TEST(SuccessPage, AHeldDragStopsTheBannersTurningUntilThreeAndAHalfSecondsAfterItsEndAndDotsFollowThePage) {
  AccountTestEnvironment env;
  const auto screen = RegisteredSuccessViewController::make("880100", "tip");
  showPage(env, screen);
  auto first = banner("reg_success", "1", "7");
  auto second = banner("reg_success", "1", "8");
  auto third = banner("reg_success", "1", "9");
  for (auto* item : {&first, &second, &third}) {
    item->activityImage = env.service.baseUrl() + "/pic/anchor/banner-" + item->activityId + ".png";
  }
  screen->activitiesArrived({first, second, third});
  const auto picture = std::make_shared<AsyncImageView>();
  screen->asyncImageViewLoadingFinish(*picture);
  env.settle();
  const auto carousel = screen->view()->viewWithTag(RegisteredSuccessViewController::kCarouselTag);
  ASSERT_TRUE(carousel);
  const auto pages = scrollingPart(*carousel);
  ASSERT_TRUE(pages);
  EXPECT_EQ(bannerShown(*pages), 0);
  // The finger goes down a second before the turn is due (3.5 s after the pages were laid out,
  // one of which the settling above took) and rests there for ten seconds.
  env.loop.advance(platform::seconds(1.5));
  platform::ui::ScrollDragSimulator drag(pages);
  drag.begin();
  drag.moveTo({pages->contentOffset().x + 10, 0}, std::chrono::milliseconds(200));
  env.loop.advance(platform::seconds(10));
  env.loop.runUntilIdle();
  EXPECT_EQ(bannerShown(*pages), 0) << "turned under the finger";
  drag.moveTo({pages->contentOffset().x - 10, 0}, std::chrono::milliseconds(200));
  drag.release();
  const auto released = env.loop.now();
  drag.settle();
  EXPECT_EQ(bannerShown(*pages), 0);
  env.loop.advance(released + platform::seconds(3) - env.loop.now());
  env.loop.runUntilIdle();
  EXPECT_EQ(bannerShown(*pages), 0) << "turned before its interval after the drag";
  env.loop.advance(platform::seconds(1));  // the interval's end and the turn's animation
  env.loop.runUntilIdle();
  EXPECT_EQ(bannerShown(*pages), 1);
  // Three dots, the second lit.
  std::shared_ptr<PageControl> dots;
  for (const auto& view : carousel->subviews()) {
    if (auto found = std::dynamic_pointer_cast<PageControl>(view)) dots = found;
  }
  ASSERT_TRUE(dots);
  EXPECT_EQ(dots->numberOfPages(), 3);
  EXPECT_EQ(dots->currentPage(), 1);
}

TEST(SuccessPage, BannerLinksOpenTheirPageTheTaskScreenOrNothing) {
  struct Case {
    std::string link;
    std::string opened;  // "web", "task" or ""
  };
  const std::vector<Case> cases = {
      {"kuvkuv://kuvkuv::2::3:http%3A%2F%2F127.0.0.1%2Fa.html;18:7", "web"},
      {"kuvkuv://kuvkuv::5::3:http%3A%2F%2F127.0.0.1%2Fa.html;18:26", "web"},  // the action is not looked at
      {"kuvkuv://kuvkuv::2::18:3;21:5", "task"},
      {"kuvkuv://kuvkuv::2::18:3;21:4", ""},
      {"http://127.0.0.1/a.html", ""},
  };
  for (const auto& c : cases) {
    AccountTestEnvironment env;
    const auto screen = RegisteredSuccessViewController::make("880100", "tip");
    showPage(env, screen);
    const auto item = banner("reg_success", "1", "7", c.link);
    screen->bannerPopToViewControllerWithItem(item);
    const auto top = env.top();
    if (c.opened == "web") {
      const auto page = std::dynamic_pointer_cast<CommonWebViewController>(top);
      ASSERT_TRUE(page) << c.link;
      EXPECT_EQ(page->requestUrlStr(), "http://127.0.0.1/a.html");
      EXPECT_EQ(page->titileStr(), std::optional<std::string>("活动7"));
    } else if (c.opened == "task") {
      EXPECT_TRUE(env.tasks->isNewTaskScreen(*top)) << c.link;
    } else {
      EXPECT_EQ(top, screen) << c.link;
    }
  }
}

TEST(SuccessPage, EnterLeadsToTheTaskScreenOrBackToWhereRegistrationBegan) {
  struct Case {
    bool meet;
    int64_t popLevel;
    bool taskScreenOnStack;
    size_t depthAfter;  // the stack is root, opener, hub, container, success (5)
  };
  const std::vector<Case> cases = {
      {false, 0, false, 2},  // three popped: back to the hub's opener
      {false, 2, false, 3},  // two popped: back to the room or the lottery
      {true, 0, false, 6},   // a task screen pushed
      {true, 0, true, 2},    // the task screen on the stack brought forward
  };
  for (const auto& c : cases) {
    AccountTestEnvironment env;
    if (c.taskScreenOnStack) {
      env.push(env.tasks->makeNewTaskViewController());
    } else {
      env.push(std::make_shared<BaseUIViewController>());
    }
    env.push(LoginHubViewController::make());
    env.push(std::make_shared<BaseUIViewController>());
    const auto screen = RegisteredSuccessViewController::make("880100", "tip");
    screen->setPopViewLevel(c.popLevel);
    showPage(env, screen);
    env.tasks->meetTaskConditions = c.meet;
    testsupport::NotificationLog log(
        {RegisterSuccessFromDrawPrizeView, showReceiveButtonNotification, TaskReveiceNotification});
    screen->enterKuvKuvButton();
    env.settle();
    EXPECT_EQ(env.depth(), c.depthAfter);
    if (c.meet) {
      EXPECT_TRUE(env.tasks->isNewTaskScreen(*env.top()));
      EXPECT_TRUE(env.tasks->hasNotReceive);
      EXPECT_EQ(log.names(), (std::vector<std::string>{RegisterSuccessFromDrawPrizeView, showReceiveButtonNotification,
                                                       TaskReveiceNotification}));
    } else {
      EXPECT_EQ(log.names(), std::vector<std::string>{RegisterSuccessFromDrawPrizeView});
    }
  }
}

}  // namespace
