/*
 * Tests a paged list screen by playing its server: requests are only recorded, and each test
 * answers or fails them by hand. Simulated drags past the bottom ask for the next page, and drags
 * above the top ask for a refresh. Models are consecutive integers, so a lost, repeated or
 * reordered row shows when the whole list is compared. The fixture installs the screen in the
 * window and loads pages on request, and the tests then look at paging, rows, footer text and
 * header state.
 */
#include <gtest/gtest.h>

#include "platform/ui/Label.h"
#include "platform/ui/ScrollDragSimulator.h"
#include "screens/ScreensTestEnvironment.h"
#include "screens/SmartRefreshTableViewController.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

// A list screen whose requests are recorded (page and refresh flag) and answered by the test.
class RecordingListScreen : public SmartRefreshTableViewController {
 public:
  // Page and refresh flag as they stood at the moment of sending; later changes to the screen do
  // not touch the record.
  struct Sent {
    int32_t page;
    bool refresh;
    friend bool operator==(const Sent&, const Sent&) = default;
  };
  std::vector<Sent> sent;

  void viewDidLoad() override {
    auto table = SmartRefreshTableView::withFrame(view()->bounds());
    view()->addSubview(table);
    setSmartRefreshTableView(table);
    // Comes after the table is set, because the base class configures that table, including its
    // delegate, load-more style and separators.
    SmartRefreshTableViewController::viewDidLoad();
  }
  void sendNetRequestToServer() override { sent.push_back({page(), isRefresh()}); }

  // The answer to the last request: `rows` models numbered from `first`, for `page` of `total`.
  static ResponsePtr answer(int32_t page, int32_t total, int rows, int first) {
    // Page and page count travel in the request item attached to the response, while the rows
    // travel in the response itself.
    auto request = std::make_shared<RequestItem>();
    request->page = page;
    request->totalPage = total;
    auto response = std::make_shared<ResponseItem>();
    response->requestItem = request;
    // Stored as int, which models() relies on: its any_cast throws for another type.
    for (int i = 0; i < rows; ++i) response->returnDataArray->emplace_back(first + i);
    return response;
  }
  std::vector<int> models() const {
    std::vector<int> numbers;
    // The array is null until a first answer arrives, which reads as an empty list here.
    if (responseDataArray())
      for (const auto& m : *responseDataArray()) numbers.push_back(std::any_cast<int>(m));
    return numbers;
  }
};
using Sent = RecordingListScreen::Sent;

struct ListScreenFixture : ::testing::Test {
  ScreensTestEnvironment env;
  std::shared_ptr<RecordingListScreen> screen = std::make_shared<RecordingListScreen>();

  // One test also calls this by hand to install a replacement screen.
  void SetUp() override {
    env.window->setRootViewController(screen);
    env.loop.runUntilIdle();
  }
  [[nodiscard]] const std::shared_ptr<SmartRefreshTableView>& table() const { return screen->smartRefreshTableView(); }
  [[nodiscard]] std::string footerText() const { return table()->loadMoreView()->stateContentLabel()->text(); }

  // A finger drags the content to `y` and lets go; the content settles.
  void dragAndRelease(double y) {
    ui::ScrollDragSimulator drag(table());
    drag.begin();
    drag.moveTo({0, y}, seconds(0.2));
    drag.release();
    drag.settle();
  }
  // A drag past the end of the rows shown.
  void dragPastTheBottom() {
    // Largest normal offset plus 30: content 1000 high in a 400-point table gives 630. The max
    // keeps rows shorter than the table from giving a negative offset.
    dragAndRelease(std::max(0.0, table()->contentSize().height - table()->bounds().height()) + 30);
  }
  // Refreshes and answers page 1 of `total` with 10 rows, then loads and answers pages up to `last`.
  void loadPages(int32_t last, int32_t total) {
    screen->loadRefreshData();
    screen->requestSuccess(RecordingListScreen::answer(1, total, 10, 0));
    for (int32_t page = 2; page <= last; ++page) {
      dragPastTheBottom();
      ASSERT_EQ(screen->sent.back(), (Sent{page, false}));
      screen->requestSuccess(RecordingListScreen::answer(page, total, 10, 10 * (page - 1)));
    }
  }
};

// The end is left out: numbers(0, 30) runs from 0 to 29.
std::vector<int> numbers(int from, int to) {
  std::vector<int> n;
  for (int i = from; i < to; ++i) n.push_back(i);
  return n;
}

TEST_F(ListScreenFixture, TheScreenConfiguresItsTableAndStartsAtPageOneOfOne) {
  EXPECT_EQ(screen->page(), 1);
  EXPECT_EQ(screen->totalPage(), 1);
  EXPECT_EQ(table()->tableDelegate(), std::static_pointer_cast<ui::TableViewDelegate>(screen));
  EXPECT_EQ(table()->loadMoreStyle(), LoadMoreStyle::kWhenPassing);
  EXPECT_EQ(table()->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
  EXPECT_EQ(table()->autoresizingMask(), unsigned(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight));
  // Null rather than empty, since nothing has been answered yet.
  EXPECT_FALSE(screen->responseDataArray());
}

TEST_F(ListScreenFixture, PageThreeOfThreeDraggedPastTheBottomSendsNothingAndShowsEverythingLoaded) {
  loadPages(3, 3);
  EXPECT_EQ(screen->models(), numbers(0, 30));
  EXPECT_EQ(footerText(), "已经到底啦");
  const auto sentBefore = screen->sent.size();
  dragPastTheBottom();
  EXPECT_EQ(screen->sent.size(), sentBefore);
  EXPECT_EQ(footerText(), "已经到底啦");
  EXPECT_EQ(screen->page(), 3);
}

TEST_F(ListScreenFixture, AReplyWithoutAPageCountCountsAsOnePage) {
  screen->loadRefreshData();
  // Page 0 of 0 is read as page 1 of 1, so the footer already reports the end.
  screen->requestSuccess(RecordingListScreen::answer(0, 0, 4, 0));
  EXPECT_EQ(screen->totalPage(), 1);
  EXPECT_EQ(screen->page(), 1);
  EXPECT_EQ(footerText(), "已经到底啦");
}

TEST_F(ListScreenFixture, AFailedLoadMoreStepsThePageBackSoTheNextAsksAgain) {
  loadPages(1, 3);
  dragPastTheBottom();
  // The page has moved on to 2 by the time the request goes out, which is why a failure has to
  // undo it.
  ASSERT_EQ(screen->sent.back(), (Sent{2, false}));
  screen->requestFail(nullptr);
  // If the page stayed at 2, the next drag would ask for 3 and rows 10 to 19 would be missing.
  EXPECT_EQ(screen->page(), 1);
  EXPECT_EQ(screen->models(), numbers(0, 10));
  EXPECT_EQ(table()->state(), RefreshTableState::kIdle);
  dragPastTheBottom();
  EXPECT_EQ(screen->sent.back(), (Sent{2, false}));
}

TEST_F(ListScreenFixture, ARefreshReplacesEveryRowWithTheFirstPage) {
  loadPages(2, 3);
  EXPECT_EQ(screen->models(), numbers(0, 20));
  // Pulls beyond the header's 50 points before letting go, which starts a refresh.
  dragAndRelease(-60);
  ASSERT_EQ(screen->sent.back(), (Sent{1, true}));
  // Numbered from 100 so that no old row can pass for a new one.
  screen->requestSuccess(RecordingListScreen::answer(1, 3, 10, 100));
  EXPECT_EQ(screen->models(), numbers(100, 110));
  EXPECT_EQ(screen->page(), 1);
  EXPECT_EQ(table()->numberOfRowsInSection(0), 10);
  // The header's room closes and the rows come back to the top.
  env.loop.advance(seconds(0.4));
  EXPECT_EQ(table()->contentOffset(), (ui::Point{0, 0}));
}

TEST_F(ListScreenFixture, AFailedRefreshKeepsThePagingOfTheListShown) {
  struct Case {
    int32_t loaded;  // pages shown when the refresh fails
    int32_t total;
    std::optional<int32_t> nextAsked;  // the page the next drag past the bottom asks for
  };
  // Covers a list in the middle, one at its first page and one at its end, where no further page
  // may be asked for.
  for (const Case& c : {Case{2, 3, 3}, Case{1, 3, 2}, Case{3, 3, std::nullopt}}) {
    screen = std::make_shared<RecordingListScreen>();
    SetUp();
    loadPages(c.loaded, c.total);
    dragAndRelease(-60);
    ASSERT_EQ(screen->sent.back(), (Sent{1, true}));
    screen->requestFail(nullptr);
    // The refresh had asked for page 1. Left there, a list showing two pages would next ask for
    // page 2 and repeat rows 10 to 19.
    EXPECT_EQ(screen->page(), c.loaded);
    EXPECT_EQ(screen->totalPage(), c.total);
    EXPECT_EQ(screen->models(), numbers(0, 10 * c.loaded));
    const auto sentBefore = screen->sent.size();
    dragPastTheBottom();
    if (c.nextAsked) {
      ASSERT_EQ(screen->sent.size(), sentBefore + 1) << c.loaded;
      EXPECT_EQ(screen->sent.back(), (Sent{*c.nextAsked, false}));
      screen->requestSuccess(RecordingListScreen::answer(*c.nextAsked, c.total, 10, 10 * (*c.nextAsked - 1)));
      // No row twice.
      EXPECT_EQ(screen->models(), numbers(0, 10 * *c.nextAsked));
    } else {
      EXPECT_EQ(screen->sent.size(), sentBefore);
      EXPECT_EQ(footerText(), "已经到底啦");
    }
  }
}

TEST_F(ListScreenFixture, ARefreshInCodePullsTheHeaderIntoViewThenAsksForPageOne) {
  loadPages(2, 3);
  // Loading page 2 left the list scrolled down, so it is put back at the top before the pull.
  table()->setContentOffset({0, 0});
  const auto sentBefore = screen->sent.size();
  screen->pullToRequestNetData();
  // The flag is set at once, well before any request goes out.
  EXPECT_TRUE(screen->isRefresh());
  env.loop.advance(seconds(0.35));  // 0.1 s wait, then most of the 0.3 s pull
  EXPECT_EQ(screen->sent.size(), sentBefore);
  // The wait and the pull take 0.4 s together: nothing is sent at 0.35 s, and the request is there
  // at 0.45 s.
  env.loop.advance(seconds(0.1));
  ASSERT_EQ(screen->sent.size(), sentBefore + 1);
  EXPECT_EQ(screen->sent.back(), (Sent{1, true}));
  EXPECT_EQ(table()->contentOffset(), (ui::Point{0, -50}));
  // The 50-point inset holds the header's room open while loading; the offset of -50 brings it
  // into view.
  EXPECT_EQ(table()->contentInset(), (ui::EdgeInsets{50, 0, 0, 0}));
  EXPECT_EQ(table()->refreshView()->currentState(), RefreshHeaderState::kLoading);
  screen->requestSuccess(RecordingListScreen::answer(1, 3, 10, 50));
  EXPECT_EQ(screen->models(), numbers(50, 60));
}

TEST_F(ListScreenFixture, TheFooterAndTheHeaderViewCanBeHiddenAndShown) {
  loadPages(1, 2);
  screen->hideFootView(true);
  EXPECT_TRUE(table()->loadMoreView()->isHidden());
  screen->hideFootView(false);
  EXPECT_FALSE(table()->loadMoreView()->isHidden());
  const auto banner = std::make_shared<ui::Label>(ui::Rect{0, 0, 320, 30});
  screen->showHeader(true, banner);
  EXPECT_EQ(table()->tableHeaderView(), banner);
  // False removes the header even though a view is passed along.
  screen->showHeader(false, banner);
  EXPECT_FALSE(table()->tableHeaderView());
}

}  // namespace
