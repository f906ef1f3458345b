/*
 * Exercises the table view through a real window: which rows are visible, how cells are reused,
 * and how deletion, selection, scrolling, swiping and paging behave. Most tests share a fixture
 * with twenty 44 pt rows in a 200 pt high table, so the content is 880 pt high and the last offset
 * is 680. Tests change the data source's vectors first and then tell the table; touches go through
 * simulators, and animations move on only when the environment's loop is advanced. Layout values
 * are compared at once, presented values part of the way through an animation.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "TableFixtures.h"
#include "UiTestEnvironment.h"
#include "platform/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/ScrollDragSimulator.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TouchSimulator.h"
#include "support/TestSupport.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;
using ui::IndexPath;
using ui::Point;
using ui::Rect;
using ui::TableView;

namespace {

using Texts = std::vector<std::string>;
using Paths = std::vector<IndexPath>;

struct TableFixture : ::testing::Test {
  // Declared first so that the window and the loop exist before the table joins them, and are
  // destroyed after it.
  UiTestEnvironment env;
  std::shared_ptr<TableView> table = std::make_shared<TableView>(Rect{0, 0, 320, 200});
  std::shared_ptr<TextRows> rows = TextRows::numbered(20);

  TableFixture() {
    table->setDataSource(rows);
    table->setDelegate(rows);
    env.window->addSubview(table);
  }
  // Needed after a test edits the rows, since the table loaded the original twenty when it entered
  // the window.
  void load() { table->reloadData(); }
};

TEST_F(TableFixture, VisibleRowsFollowTheOffsetAndTheRowHeights) {
  rows->heights = {30, 50, 20, 100, 40, 60, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44};
  load();
  // Row tops: 0, 30, 80, 100, 200, 240, 300, 344, …
  struct Case {
    double offset;
    int first;
    int last;
  };
  // A row that only touches an edge is not visible. At offset 0 the view ends at 200, where row 4
  // starts, so row 3 is last; at 29.5 half a point of row 0 is left and row 4 is in; at 30 row 0
  // is gone. At 199 the view reaches 399 and so takes in row 8, which starts at 388.
  const Case cases[] = {{0, 0, 3}, {29.5, 0, 4}, {30, 1, 4}, {100, 3, 5}, {199, 3, 8}, {250, 5, 9}};
  for (const auto& c : cases) {
    table->setContentOffset({0, c.offset});
    const auto visible = table->indexPathsForVisibleRows();
    // Asserted because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(visible.empty()) << c.offset;
    EXPECT_EQ(visible.front().row, c.first) << c.offset;
    EXPECT_EQ(visible.back().row, c.last) << c.offset;
    EXPECT_EQ(visible.size(), std::size_t(c.last - c.first + 1)) << c.offset;
  }
  EXPECT_EQ(table->contentSize().height, 30 + 50 + 20 + 100 + 40 + 60 + 14 * 44);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 3}), (Rect{0, 100, 320, 100}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 5})->frame(), (Rect{0, 240, 320, 60}));
}

TEST_F(TableFixture, CellsScrolledAwayAreReusedAndEachShownRowIsAnnounced) {
  // Entering the window loaded the table.
  EXPECT_EQ(visibleTexts(*table), (Texts{"row 0", "row 1", "row 2", "row 3", "row 4"}));
  // Forgets the rows announced when the window was entered, so that the count below starts with
  // this load.
  rows->displayed.clear();
  load();
  EXPECT_EQ(visibleTexts(*table), (Texts{"row 0", "row 1", "row 2", "row 3", "row 4"}));  // 5 × 44 ≥ 200
  // Steps of 10 pt are shorter than a row, so no row is jumped over. At 600 the view covers 600 to
  // 800, from row 13 (572 to 616) to row 18 (792 to 836).
  for (double y = 0; y <= 600; y += 10) table->setContentOffset({0, y});
  EXPECT_EQ(visibleTexts(*table), (Texts{"row 13", "row 14", "row 15", "row 16", "row 17", "row 18"}));
  // At most six 44 pt rows meet a 200 pt view at once, so this leaves room for one spare cell;
  // without reuse there would be at least nineteen.
  EXPECT_LE(rows->cellsMade, 7);
  // Every row from 0 to 18 came into view once, in order.
  ASSERT_EQ(rows->displayed.size(), 19u);
  for (int i = 0; i < 19; ++i) EXPECT_EQ(rows->displayed[std::size_t(i)], (IndexPath{0, i}));
  // Only the visible cells are in the table.
  EXPECT_EQ(table->subviews().size(), 6u);
}

TEST_F(TableFixture, HeaderViewPushesTheRowsDown) {
  auto header = std::make_shared<ui::View>(Rect{0, 0, 100, 64});
  table->setTableHeaderView(header);
  load();
  // The header keeps its height of 64, but its width of 100 is stretched to the table's.
  EXPECT_EQ(header->frame(), (Rect{0, 0, 320, 64}));
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).y(), 64);
  EXPECT_EQ(table->contentSize().height, 64 + 20 * 44);
  // 64 + 88 = 152 is exactly the top of row 2, so row 1 has just left.
  table->setContentOffset({0, 64 + 44 * 2});
  EXPECT_EQ(table->indexPathsForVisibleRows().front(), (IndexPath{0, 2}));
  EXPECT_EQ(table->indexPathForRowAtPoint({10, 63}), std::nullopt);
}

TEST_F(TableFixture, RowsFollowTheTablesWidth) {
  load();
  // No reload follows: a new frame alone must lay the rows out again.
  table->setFrame({0, 0, 200, 200});
  for (const auto& cell : table->visibleCells()) EXPECT_EQ(cell->frame().width(), 200);
  EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}), (Rect{0, 44, 200, 44}));
}

TEST_F(TableFixture, SectionsFollowEachOther) {
  // The empty middle section takes no height, so section 2 starts right after the two rows of
  // section 0, at 88. The point at y = 140 then falls into its second row, 132 to 176.
  rows->sections = {{"a0", "a1"}, {}, {"c0", "c1", "c2"}};
  load();
  EXPECT_EQ(table->numberOfSections(), 3);
  EXPECT_EQ(table->rectForRowAtIndexPath({2, 0}).y(), 88);
  EXPECT_EQ(table->indexPathsForVisibleRows(), (Paths{{0, 0}, {0, 1}, {2, 0}, {2, 1}, {2, 2}}));
  EXPECT_EQ(table->indexPathForRowAtPoint({5, 140}), (IndexPath{2, 1}));
}

TEST_F(TableFixture, DeletingARowWithFadeKeepsTheVisibleRowsRight) {
  load();
  table->setContentOffset({0, 44});  // rows 1…5 in view
  // Both cells are fetched before the deletion, because afterwards the same index paths mean other
  // rows.
  auto doomed = table->cellForRowAtIndexPath({0, 2});
  auto mover = table->cellForRowAtIndexPath({0, 3});
  rows->sections[0].erase(rows->sections[0].begin() + 2);
  table->deleteRowsAtIndexPaths({{0, 2}}, ui::TableViewRowAnimation::Fade);

  // At once: the rows and cells answer for the new data.
  EXPECT_EQ(visibleTexts(*table), (Texts{"row 1", "row 3", "row 4", "row 5", "row 6"}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 2}), mover);
  EXPECT_EQ(table->indexPathForCell(*mover), (IndexPath{0, 2}));
  EXPECT_EQ(table->contentSize().height, 19 * 44);
  // The frame already has its final value, moved from 132 to 88; only the presented frame lags
  // behind during the animation.
  EXPECT_EQ(mover->frame().y(), 88);
  // On screen: the deleted cell fades while the row below slides up into its place.
  env.loop.advance(150ms);
  EXPECT_EQ(doomed->superview(), table);
  // The bounds are wide on purpose: they show that the fade is under way without fixing its curve.
  EXPECT_GT(doomed->presentedAlpha(), 0.05);
  EXPECT_LT(doomed->presentedAlpha(), 0.95);
  EXPECT_GT(mover->presentedFrame().y(), 88);
  EXPECT_LT(mover->presentedFrame().y(), 132);
  // 350 ms in total take the loop past the end of the animation, when the cell may leave the
  // table.
  env.loop.advance(200ms);
  EXPECT_EQ(doomed->superview(), nullptr);
  EXPECT_EQ(mover->presentedFrame().y(), 88);
  // The faded cell waits for reuse and comes back whole.
  EXPECT_EQ(table->dequeueReusableCellWithIdentifier("Row"), doomed);
  // The fade took the alpha down, so it must be restored before reuse, or the next row shown in
  // this cell would be invisible.
  EXPECT_EQ(doomed->alpha(), 1);
}

TEST_F(TableFixture, DeleteThatDisagreesWithTheDataSourceReloadsInstead) {
  load();
  // The table expects 20 − 1 = 19 rows, but the data source still reports 20. It then reloads from
  // the data source instead of animating to a state that doesn't exist.
  table->deleteRowsAtIndexPaths({{0, 2}}, ui::TableViewRowAnimation::Fade);  // data unchanged
  EXPECT_EQ(visibleTexts(*table), (Texts{"row 0", "row 1", "row 2", "row 3", "row 4"}));
  EXPECT_EQ(table->contentSize().height, 20 * 44);
}

TEST_F(TableFixture, DeleteKeepsTheSelectionOnItsRow) {
  load();
  table->selectRowAtIndexPath(IndexPath{0, 4}, false, ui::TableViewScrollPosition::None);
  // Removing row 1 shifts the selected row from index 4 to 3; the selection follows the row, not
  // the number.
  rows->sections[0].erase(rows->sections[0].begin() + 1);
  table->deleteRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::None);
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 3}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 3})->isSelected());
}

TEST_F(TableFixture, ReloadRowsAsksForThoseRowsAgain) {
  load();
  rows->sections[0][1] = "changed";
  // All twenty heights are filled in because the data source indexes them by row as soon as the
  // vector isn't empty.
  rows->heights.assign(20, 44);
  rows->heights[1] = 80;
  table->reloadRowsAtIndexPaths({{0, 1}}, ui::TableViewRowAnimation::None);
  // With row 1 now 80 high, row 3 covers 168 to 212 and fills the view, so row 4 drops out.
  EXPECT_EQ(visibleTexts(*table), (Texts{"row 0", "changed", "row 2", "row 3"}));
  EXPECT_EQ(table->cellForRowAtIndexPath({0, 2})->frame().y(), 124);
}

TEST_F(TableFixture, ScrollToRowPlacesItAtTheMiddleOrBottomWithinTheContent) {
  load();
  struct Case {
    int row;
    ui::TableViewScrollPosition position;
    double offset;
  };
  // Row 10 covers 440 to 484. Middle puts its centre, 462, at half the view's height: 462 − 100 =
  // 362. Row 0 in the middle would need 22 − 100 = −78 and is held at 0; row 19 at the top would
  // need 836 and is held at 680.
  const Case cases[] = {
      {10, ui::TableViewScrollPosition::Middle, 440 + 22 - 100},
      {10, ui::TableViewScrollPosition::Bottom, 484 - 200},
      {10, ui::TableViewScrollPosition::Top, 440},
      {0, ui::TableViewScrollPosition::Middle, 0},  // kept inside the content
      {19, ui::TableViewScrollPosition::Top, 680},  // the end: 880 − 200
  };
  for (const auto& c : cases) {
    // Each case starts from the top, so none depends on where the one before it ended.
    table->setContentOffset({0, 0});
    table->scrollToRowAtIndexPath({0, c.row}, c.position, false);
    EXPECT_EQ(table->contentOffset().y, c.offset) << c.row;
  }
  table->setContentOffset({0, 0});
  table->scrollToRowAtIndexPath({0, 10}, ui::TableViewScrollPosition::Middle, true);
  env.loop.advance(500ms);
  EXPECT_EQ(table->contentOffset().y, 362);
  EXPECT_EQ(rows->events.back(), "didEndScrollingAnimation");
}

TEST_F(TableFixture, TapSelectsARowAndADragDoesNot) {
  load();
  ui::TouchSimulator::tap({100, 44 * 2 + 10});
  EXPECT_EQ(rows->selectedRows, (Paths{{0, 2}}));
  EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 2}));
  EXPECT_TRUE(table->cellForRowAtIndexPath({0, 2})->isSelected());
  // The finger lands in row 3 and moves 90 pt up, so the touch turns into a scroll and the earlier
  // selection stays as it was.
  ui::TouchSimulator::pan({{100, 150}, {100, 120}, {100, 90}, {100, 60}}, 150ms);
  EXPECT_EQ(rows->selectedRows.size(), 1u);
  // Row 3 may have been scrolled out of view and have no cell, hence the null check; if it has
  // one, the touch must not have left it highlighted.
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 3}) && table->cellForRowAtIndexPath({0, 3})->isHighlighted());
  table->deselectRowAtIndexPath({0, 2}, false);
  EXPECT_EQ(table->indexPathForSelectedRow(), std::nullopt);
}

TEST_F(TableFixture, SwipeLeftOffersDeleteAndThePressDeletesTheRow) {
  load();
  // 130 pt to the left against 2 pt down: the direction is clear enough that the row takes the
  // touch and the table doesn't scroll.
  ui::TouchSimulator::swipe({250, 44 + 20}, {120, 44 + 22});
  ASSERT_EQ(table->indexPathForDeleteConfirmation(), (IndexPath{0, 1}));
  auto cell = table->cellForRowAtIndexPath({0, 1});
  auto button = cell->deleteConfirmationButton();
  ASSERT_TRUE(button);
  EXPECT_EQ(button->title(ui::ControlStateNormal), "删除");
  EXPECT_EQ(button->frame(), (Rect{320 - TableView::kDeleteButtonWidth, 0, TableView::kDeleteButtonWidth, 44}));
  // The content gives up exactly the button's width, so the two sit side by side without
  // overlapping.
  EXPECT_EQ(cell->contentView()->frame().width(), 320 - TableView::kDeleteButtonWidth);
  EXPECT_EQ(table->contentOffset().y, 0);  // the swipe did not scroll
  // The press goes through the data source's commit, which removes the row from its data and then
  // from the table; the row itself must not be selected by it.
  ui::TouchSimulator::tapView(button);
  EXPECT_EQ(rows->committed, (Paths{{0, 1}}));
  EXPECT_EQ(visibleTexts(*table), (Texts{"row 0", "row 2", "row 3", "row 4", "row 5"}));
  EXPECT_TRUE(rows->selectedRows.empty());
}

TEST_F(TableFixture, TapElsewhereHidesTheDeleteButtonWithoutSelecting) {
  load();
  table->showDeleteConfirmationForRow({0, 1});
  // y = 150 is in row 3, not the row with the button. This tap is used up by closing the button,
  // so it selects nothing.
  ui::TouchSimulator::tap({100, 150});
  EXPECT_EQ(table->indexPathForDeleteConfirmation(), std::nullopt);
  EXPECT_FALSE(table->cellForRowAtIndexPath({0, 1})->deleteConfirmationButton());
  EXPECT_TRUE(rows->selectedRows.empty());
  // Rows that may not be edited offer nothing.
  rows->editable = false;
  ui::TouchSimulator::swipe({250, 20}, {120, 22});
  EXPECT_EQ(table->indexPathForDeleteConfirmation(), std::nullopt);
}

// What a pull-to-refresh or load-more control reads: every offset past the end while the
// finger pulls, the release velocity, and the deceleration back.
TEST_F(TableFixture, DragPastTheEndReportsEveryOffsetAndTheReleaseVelocity) {
  load();
  table->setContentOffset({0, 680});  // the end
  // Setting the offset above was recorded too, and only the offsets of the drag are wanted.
  rows->offsets.clear();
  // The finger moves 120 pt up in 6 steps over 120 ms, then lifts.
  ui::TouchSimulator::pan({{160, 180}, {160, 160}, {160, 140}, {160, 120}, {160, 100}, {160, 80}, {160, 60}}, 120ms);
  ASSERT_GE(rows->offsets.size(), 5u);
  // Pulling: each step goes further past the end, at half the finger's speed beyond it.
  std::vector<double> pulled;
  for (const auto& o : rows->offsets) {
    // Keeps the first five offsets that go further past the end. The way back after the release
    // only has falling offsets, which the comparison with the last one leaves out.
    if (o.y > 680 && pulled.size() < 5 && (pulled.empty() || o.y > pulled.back())) pulled.push_back(o.y);
  }
  // The pan begins with the first 20 pt step: 20 pt of finger past the end each time.
  EXPECT_EQ(pulled, (std::vector<double>{690, 700, 710, 720, 730}));
  EXPECT_EQ(rows->events.front(), "willBeginDragging");
  EXPECT_EQ(rows->releaseVelocity, (Point{0, 1}));  // 20 pt per 20 ms, content moving up
  // Though the finger leaves at speed, the content is already past its end, so the only place to
  // come to rest is the end itself.
  EXPECT_EQ(rows->releaseTarget, (Point{0, 680}));
  EXPECT_TRUE(rows->decelerate);
  env.loop.advance(1s);
  EXPECT_EQ(table->contentOffset().y, 680);
  EXPECT_EQ(rows->events.back(), "didEndDecelerating");
}

TEST_F(TableFixture, PullDownKeepsTheRoomARefreshControlAsksFor) {
  // A refresh control: past 60 pt on release it keeps the content 60 pt down while loading.
  struct Refresh : TextRows {
    std::shared_ptr<TableView> table;
    void scrollViewDidEndDragging(ui::ScrollView& s, bool d) override {
      // The recorder is called first, so the release is noted as it was before the inset changes
      // the table.
      TextRows::scrollViewDidEndDragging(s, d);
      // A top inset of 60 makes −60 a valid resting offset; without it the content would go back
      // to 0.
      if (s.contentOffset().y <= -60) table->setContentInset({60, 0, 0, 0});
    }
  };
  auto refresh = std::make_shared<Refresh>();
  refresh->sections = rows->sections;
  refresh->table = table;
  table->setDataSource(refresh);
  table->setDelegate(refresh);
  load();
  ui::ScrollDragSimulator::drag(table, {{0, -30}, {0, -60}, {0, -75}}, 90ms, {0, -200});
  EXPECT_EQ(table->contentOffset().y, -60);
  // The drag is given −200 pt per second, while the delegate is told points per millisecond: −200
  // / 1000 = −0.2.
  EXPECT_EQ(refresh->releaseVelocity.y, -0.2);
  // The control holds a strong reference to the table that has it as delegate; letting go here
  // rules out a cycle between the two.
  refresh->table.reset();
}

// Cells made from a layout file with a reuse identifier.
class FansCell : public ui::TableViewCell {
 public:
  using TableViewCell::TableViewCell;
  std::shared_ptr<ui::Label> nameLabel;
  const ui::LayoutBindings& layoutBindings() const {
    // Built on the first call and then shared by all cells of this class. The outlet's name must
    // match the one in the layout file.
    static const ui::LayoutBindings table =
        ui::LayoutBindings::of<FansCell>().outlet("nameLabel", &FansCell::nameLabel);
    return table;
  }
};

TEST(TableViewCell, CellFromALayoutPutsItsViewsIntoTheContentView) {
  UiTestEnvironment env;
  testsupport::TempDir dir;
  std::filesystem::create_directories(dir.path() / "layouts");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the layout is read.
  std::ofstream(dir.path() / "layouts" / "FansCell.json") << R"({ "objects": [ { "owner": true,
      "frame": [0, 0, 320, 37], "subviews": [
        { "kind": "UILabel", "outlet": "nameLabel", "frame": [10, 5, 200, 27], "text": "昵称" } ] } ] })";
  // The main bundle is shared by the whole process. Its path is put back before the first
  // assertion, so a failure can't leave later tests looking in a deleted directory.
  const auto saved = platform::Bundle::mainBundle().resourcePath();
  platform::Bundle::mainBundle().setResourcePath(dir.path());

  auto table = std::make_shared<TableView>(Rect{0, 0, 320, 100});
  table->registerCellFactory("FansCell",
                             [] { return ui::TableViewCell::fromLayout<FansCell>("FansCell", "FansCell"); });
  // No cell is waiting under this identifier, so the dequeue has to call the registered factory.
  auto cell = std::dynamic_pointer_cast<FansCell>(table->dequeueReusableCellWithIdentifier("FansCell"));
  platform::Bundle::mainBundle().setResourcePath(saved);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->reuseIdentifier(), "FansCell");
  EXPECT_EQ(cell->frame(), (Rect{0, 0, 320, 37}));
  ASSERT_TRUE(cell->nameLabel);
  EXPECT_EQ(cell->nameLabel->superview(), cell->contentView());
  EXPECT_EQ(cell->contentView()->className(), "UITableViewCellContentView");
  EXPECT_EQ(cell->contentView()->frame(), (Rect{0, 0, 320, 37}));
  // The content view is the only direct child; the label from the layout was moved into it, not
  // left beside it.
  EXPECT_EQ(cell->subviews().size(), 1u);
  std::string error;
  EXPECT_EQ(ui::TableViewCell::fromLayout<FansCell>("Missing", "x", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST_F(TableFixture, TouchedViewInsideARowHasTheContentViewAsItsSuperview) {
  load();
  // The point lies over row 0's label, yet the content view is hit: the label lets touches
  // through.
  auto hit = env.window->hitTest({100, 20});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->className(), "UITableViewCellContentView");
}

// A table turned by −90° is a horizontal pager: its rows run left to right.
TEST_F(TableFixture, TurnedTablePagesHorizontally) {
  auto pager = std::make_shared<TableView>();
  // Bounds and centre are set instead of a frame, as they keep their meaning under a rotation.
  // Turned, the 200 × 320 table covers 320 × 200 on screen, from y = 200 to 400, clear of the
  // fixture's own table above it.
  pager->setBounds({0, 0, 200, 320});  // before turning: its height runs along the screen's width
  pager->setCenter({160, 300});
  pager->setTransform(ui::AffineTransform::rotation(-M_PI / 2));
  pager->setPagingEnabled(true);
  // A row is as high as the bounds, so one page holds exactly one row.
  pager->setRowHeight(320);
  auto pages = TextRows::numbered(3);
  pager->setDataSource(pages);
  pager->setDelegate(pages);
  env.window->addSubview(pager);
  pager->reloadData();
  // Finger from right to left across the screen: the next page.
  ui::TouchSimulator::pan({{280, 300}, {240, 300}, {200, 300}, {160, 300}, {100, 300}}, 200ms);
  env.loop.advance(1s);
  EXPECT_EQ(pager->contentOffset().y, 320);
  EXPECT_EQ(int(pager->contentOffset().y / 320), 1);  // the page on rest
  EXPECT_EQ(pages->events.back(), "didEndDecelerating");
}

}  // namespace
