/*
 * Drives a refreshable table with simulated finger drags and checks the answer it gives for each
 * scroll event, together with what its header, footer and content inset show. The fixture's helper
 * is data source and delegate in one: it forwards scroll events to the table and stores the
 * answers. The tests play the part of the screen that loads data, ending a load with
 * requestSuccessLoadAllData or requestFail. Where an inset is animated, the loop is advanced
 * before the inset is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <regex>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollDragSimulator.h"
#include "platform/ui/Switch.h"
#include "screens/ScreensTestEnvironment.h"
#include "screens/SmartRefreshTableView.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

// Rows of 60 points; passes the scroll events to the table as a list screen does and keeps
// every answer.
struct RowsAndAnswers : ui::TableViewDataSource, ui::TableViewDelegate {
  // Read at every query, so a test can change it and call reloadData to get content of another
  // height.
  int rows = 10;
  // Answers pile up over all the drags and tables of one test, so a test clears this before it
  // counts or loops over the answers of a later drag.
  std::vector<RefreshDragAnswer> whileDragging;
  std::vector<RefreshDragAnswer> onRelease;

  int numberOfRowsInSection(ui::TableView& /*table*/, int /*section*/) override { return rows; }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath /*path*/) override {
    // No test here looks at a row's content, so a null cell will do; the content height is the row
    // count times 60.
    return nullptr;
  }
  std::optional<double> heightForRowAtIndexPath(ui::TableView& /*table*/, ui::IndexPath /*path*/) override {
    return 60;
  }
  void scrollViewDidScroll(ui::ScrollView& view) override {
    // isDragging leaves out scroll events with no finger behind them, such as the bounce back. The
    // cast is unchecked and holds because makeTable sets this delegate on SmartRefreshTableView
    // objects alone.
    if (view.isDragging()) whileDragging.push_back(static_cast<SmartRefreshTableView&>(view).tableViewDidDragging());
  }
  void scrollViewWillEndDragging(ui::ScrollView& view, ui::Point /*velocity*/, ui::Point& /*target*/) override {
    // One answer is added for each lifted finger. The target offset is left as proposed.
    onRelease.push_back(static_cast<SmartRefreshTableView&>(view).tableViewDidEndDragging());
  }
};

struct RefreshTableFixture : ::testing::Test {
  ScreensTestEnvironment env;
  std::shared_ptr<RowsAndAnswers> rows = std::make_shared<RowsAndAnswers>();

  // Sets the style before the first reloadData and puts the table in the window before it too, so
  // header and footer have their frames when this returns. All tables of a test share `rows`, so
  // the count given here also reaches an earlier table if that one reloads.
  std::shared_ptr<SmartRefreshTableView> makeTable(int rowCount, LoadMoreStyle style, double height = 500) {
    rows->rows = rowCount;
    auto table = SmartRefreshTableView::withFrame({0, 0, 320, height});
    table->setTableLoadMoreStyle(style);
    table->setDataSource(rows);
    table->setDelegate(rows);
    env.window->addSubview(table);
    table->reloadData();
    return table;
  }
  // A finger pulls the content to `y` and stays there.
  static std::unique_ptr<ui::ScrollDragSimulator> dragTo(const std::shared_ptr<SmartRefreshTableView>& table,
                                                         double y) {
    // The simulator goes back with the finger still down: the caller reads the state during the
    // pull, then calls release and, for the movement that follows, settle. A negative y pulls past
    // the top, a positive one scrolls towards the bottom.
    auto drag = std::make_unique<ui::ScrollDragSimulator>(table);
    drag->begin();
    drag->moveTo({0, y}, seconds(0.2));
    return drag;
  }
  // Dereferences the footer unchecked, so the table must have one by now; tables from makeTable
  // do.
  static std::string footerText(const SmartRefreshTableView& table) {
    return table.loadMoreView()->stateContentLabel()->text();
  }
  static std::string headerText(const SmartRefreshTableView& table) {
    return table.refreshView()->stateContentLabel()->text();
  }
};

TEST_F(RefreshTableFixture, TheHeaderSitsAboveAndTheFooterUnderTheContentOrTheFrame) {
  const auto table = makeTable(10, LoadMoreStyle::kOnRelease);
  // The header is 40 tall and starts at -40, so it ends exactly where the rows begin and stays out
  // of sight at offset 0.
  EXPECT_EQ(table->refreshView()->frame(), (ui::Rect{0, -40, 320, 40}));
  EXPECT_EQ(headerText(*table), "下拉可以刷新哦~");
  // Ten rows make 10 * 60 = 600 points, more than the 500 of the frame, so the footer follows the
  // content.
  EXPECT_EQ(table->loadMoreView()->frame(), (ui::Rect{0, 600, 320, 60}));
  EXPECT_EQ(footerText(*table), "");
  rows->rows = 3;
  table->reloadData();
  // Three rows make only 180 points, so the footer moves to the bottom of the frame at 500 and not
  // to 180.
  EXPECT_EQ(table->loadMoreView()->frame(), (ui::Rect{0, 500, 320, 60}));
  // The parts of the header as the table gives them 40 points.
  const auto& header = *table->refreshView();
  EXPECT_EQ(header.indicatorView()->frame(), (ui::Rect{50, 5, 20, 20}));
  EXPECT_EQ(header.arrowView()->frame(), (ui::Rect{50, 0, 21, 33}));
  EXPECT_TRUE(header.arrowView()->image());
  EXPECT_EQ(header.timeLabel()->frame(), (ui::Rect{60, 19, 200, 21}));
  EXPECT_EQ(header.stateContentLabel()->frame(), (ui::Rect{60, -2, 200, 21}));
  EXPECT_EQ(table->loadMoreView()->stateContentLabel()->frame(), (ui::Rect{60, 10.5, 200, 21}));
}

TEST_F(RefreshTableFixture, APullBeyondFortyPointsRefreshesOnRelease) {
  struct Case {
    double y;
    RefreshDragAnswer answer;
    std::string headerWhilePulling;
  };
  // The limit itself does not count: at exactly -40 a release does nothing, one point further it
  // refreshes.
  for (const Case& c : {Case{-40, RefreshDragAnswer::kNothing, "下拉可以刷新哦~"},
                        Case{-41, RefreshDragAnswer::kRefresh, "松开即可刷新哦~"}}) {
    const auto table = makeTable(10, LoadMoreStyle::kOnRelease);
    const auto drag = dragTo(table, c.y);
    EXPECT_EQ(headerText(*table), c.headerWhilePulling) << c.y;
    drag->release();
    ASSERT_FALSE(rows->onRelease.empty());
    EXPECT_EQ(rows->onRelease.back(), c.answer) << c.y;
    if (c.answer == RefreshDragAnswer::kRefresh) {
      EXPECT_EQ(table->state(), RefreshTableState::kRefreshing);
      EXPECT_EQ(headerText(*table), "加载中,请稍候...");
      EXPECT_TRUE(table->refreshView()->indicatorView()->isAnimating());
      // The inset that keeps the header visible opens with an animation, so it is read after 0.4
      // s.
      env.loop.advance(seconds(0.4));
      EXPECT_EQ(table->contentInset(), (ui::EdgeInsets{40, 0, 0, 0}));
      // While refreshing, drags change nothing.
      rows->whileDragging.clear();
      // The content can scroll to 600 - 500 = 100, so 150 is well past the bottom. On an idle
      // table of this style such a release would load more; here the running refresh has to win.
      const auto again = dragTo(table, 150);
      again->release();
      for (const auto answer : rows->whileDragging) EXPECT_EQ(answer, RefreshDragAnswer::kNothing);
      EXPECT_EQ(rows->onRelease.back(), RefreshDragAnswer::kNothing);
    }
    // The drag is finished and the table taken out, so the next case starts with its own table
    // alone in the window.
    drag->settle();
    table->removeFromSuperview();
  }
}

TEST_F(RefreshTableFixture, PassingTheBottomLoadsMoreAtOnceOrOnReleaseByStyle) {
  // Content 600 in a 500 frame, dragged to 101.
  {
    const auto table = makeTable(10, LoadMoreStyle::kWhenPassing);
    table->requestSuccessLoadAllData(false);  // style 1 starts with everything loaded
    // The last resting offset is 600 - 500 = 100, so 101 is the first whole point past the bottom.
    const auto drag = dragTo(table, 101);
    EXPECT_EQ(rows->whileDragging.back(), RefreshDragAnswer::kLoadMore);
    EXPECT_EQ(table->state(), RefreshTableState::kLoadingMore);
    EXPECT_EQ(footerText(*table), "加载中…");
    EXPECT_TRUE(table->loadMoreView()->indicatorView()->isAnimating());
    // In this style the inset has its full 60 points while the finger is still down, with no
    // advance of the loop in between.
    EXPECT_EQ(table->contentInset(), (ui::EdgeInsets{0, 0, 60, 0}));
    drag->release();
    EXPECT_EQ(rows->onRelease.back(), RefreshDragAnswer::kNothing);  // busy already
    drag->settle();
    table->removeFromSuperview();
  }
  // Drops the first table's answers, so that back() below can only be an answer of the second
  // table.
  rows->whileDragging.clear();
  {
    const auto table = makeTable(10, LoadMoreStyle::kOnRelease);
    const auto drag = dragTo(table, 101);
    // The same offset of 101 that started loading above merely changes the footer's text here; the
    // load waits for the release.
    EXPECT_EQ(rows->whileDragging.back(), RefreshDragAnswer::kNothing);
    EXPECT_EQ(footerText(*table), "上拉加载更多");
    EXPECT_EQ(table->state(), RefreshTableState::kIdle);
    drag->release();
    EXPECT_EQ(rows->onRelease.back(), RefreshDragAnswer::kLoadMore);
    EXPECT_EQ(footerText(*table), "加载中…");
    env.loop.advance(seconds(0.4));
    EXPECT_EQ(table->contentInset(), (ui::EdgeInsets{0, 0, 60, 0}));
    drag->settle();
  }
}

TEST_F(RefreshTableFixture, WithShortContentAReleaseAtRestLoadsMoreUnlessEverythingIsLoaded) {
  // Three rows make 180 points in a 500 frame, so there is nothing to scroll and the bottom counts
  // as reached at offset 0. A touch released without moving is therefore enough to load more.
  const auto table = makeTable(3, LoadMoreStyle::kOnRelease);
  auto drag = dragTo(table, 0);
  drag->release();
  EXPECT_EQ(rows->onRelease.back(), RefreshDragAnswer::kLoadMore);
  // Ends the load and marks everything as loaded: the table is idle again, yet later releases no
  // longer load.
  table->requestSuccessLoadAllData(true);
  EXPECT_EQ(footerText(*table), "已经到底啦");
  EXPECT_EQ(table->state(), RefreshTableState::kIdle);
  drag = dragTo(table, 30);
  EXPECT_EQ(footerText(*table), "已经到底啦");
  drag->release();
  EXPECT_EQ(rows->onRelease.back(), RefreshDragAnswer::kNothing);
  drag->settle();
}

TEST_F(RefreshTableFixture, EverythingLoadedBlocksLoadingMoreUntilASuccessWithMorePages) {
  const auto table = makeTable(10, LoadMoreStyle::kWhenPassing);
  EXPECT_EQ(footerText(*table), "已经到底啦");  // style 1 starts so
  auto drag = dragTo(table, 101);
  EXPECT_EQ(rows->whileDragging.back(), RefreshDragAnswer::kNothing);
  drag->release();
  EXPECT_EQ(rows->onRelease.back(), RefreshDragAnswer::kNothing);
  drag->settle();
  // Success with more pages to come lifts the block and empties the footer's text.
  table->requestSuccessLoadAllData(false);
  EXPECT_EQ(footerText(*table), "");
  rows->whileDragging.clear();
  drag = dragTo(table, 110);
  // The first step past the bottom loads more; the steps after it find the table busy.
  EXPECT_EQ(std::count(rows->whileDragging.begin(), rows->whileDragging.end(), RefreshDragAnswer::kLoadMore), 1);
  EXPECT_EQ(footerText(*table), "加载中…");
  drag->release();
  drag->settle();
}

TEST_F(RefreshTableFixture, AFailureClosesWithoutTheTimeAndASuccessStampsIt) {
  const auto table = makeTable(10, LoadMoreStyle::kOnRelease);
  auto drag = dragTo(table, -60);
  drag->release();
  ASSERT_EQ(table->state(), RefreshTableState::kRefreshing);
  // A failure ends the refresh at once for state and texts, while the inset closes with an
  // animation, hence the advance before it is compared with zero.
  table->requestFail();
  EXPECT_EQ(table->state(), RefreshTableState::kIdle);
  EXPECT_EQ(headerText(*table), "下拉可以刷新哦~");
  EXPECT_EQ(table->refreshView()->timeLabel()->text(), "");
  env.loop.advance(seconds(0.4));
  EXPECT_EQ(table->contentInset(), (ui::EdgeInsets{}));
  drag->settle();

  // A failed refresh leaves the table ready for another one; -60 is again past the 40 point limit.
  drag = dragTo(table, -60);
  drag->release();
  table->requestSuccessLoadAllData(false);
  EXPECT_EQ(headerText(*table), "下拉可以刷新哦~");
  // The stamp comes from the clock, so only its shape is checked; the exact text is checked in the
  // next test with a fixed time.
  EXPECT_TRUE(std::regex_match(table->refreshView()->timeLabel()->text(),
                               std::regex("更新于 [01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]")))
      << table->refreshView()->timeLabel()->text();
  drag->settle();
}

TEST_F(RefreshTableFixture, TheTimeIsWrittenAsMonthDayHourMinuteInLocalTime) {
  // tm counts years from 1900 and months from 0, so 2 is March and is written as 03. With tm_isdst
  // at -1 mktime works out daylight saving itself, which makes the expected text hold in any time
  // zone the test runs in.
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 2;  // March
  local.tm_mday = 7;
  local.tm_hour = 9;
  local.tm_min = 5;
  local.tm_isdst = -1;
  const auto time = std::chrono::system_clock::from_time_t(std::mktime(&local));
  EXPECT_EQ(RefreshScreenView::updateTimeText(time), "更新于 03-07 09:05");
}

TEST_F(RefreshTableFixture, AFooterHiddenBeforeAnyContentIsMadeHidden) {
  auto table = SmartRefreshTableView::withFrame({0, 0, 320, 500});
  // The wish to hide is stated before there is a data source or any row, so the table has to
  // remember it until the footer exists.
  table->setFootViewStateIsHide(true);
  table->setDataSource(rows);
  env.window->addSubview(table);
  table->reloadData();
  ASSERT_TRUE(table->loadMoreView());
  EXPECT_TRUE(table->loadMoreView()->isHidden());
  table->setFootViewStateIsHide(false);
  EXPECT_FALSE(table->loadMoreView()->isHidden());
}

TEST_F(RefreshTableFixture, TheHeaderTurnsItsArrowAndSpinsWhileLoading) {
  // The header is used alone, without a table, so its states are set directly.
  const auto header = RefreshScreenView::withFrame({0, 0, 320, 40});
  header->updateState(RefreshHeaderState::kReleaseToRefresh);
  env.loop.advance(seconds(0.35));
  EXPECT_NEAR(header->arrowView()->transform().rotationAngle(), M_PI, 1e-9);
  EXPECT_FALSE(header->indicatorView()->isAnimating());
  header->updateState(RefreshHeaderState::kLoading);
  EXPECT_TRUE(header->arrowView()->isHidden());
  EXPECT_TRUE(header->indicatorView()->isAnimating());
  header->updateState(RefreshHeaderState::kPullToRefresh);
  EXPECT_FALSE(header->arrowView()->isHidden());
  // Cosine and sine of the turn are compared instead of the angle, because a whole turn may read
  // as 0 or as 2 pi.
  EXPECT_NEAR(header->arrowView()->transform().b, 0, 1e-9);  // a whole turn: pointing down
  EXPECT_NEAR(header->arrowView()->transform().a, 1, 1e-9);
}

}  // namespace
