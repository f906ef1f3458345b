#pragma once

#include <compare>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {

class Button;
class SwipeGestureRecognizer;
class TableView;

struct IndexPath {
  int section = 0;
  int row = 0;
  friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

enum class TableViewRowAnimation { None, Fade, Automatic };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// Rows and their cells. Held weakly by the table.
class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfSectionsInTableView(TableView& /*table*/) { return 1; }
  virtual int numberOfRowsInSection(TableView& table, int section) = 0;
  // The cell of a row that comes into view: a reused one (TableView::dequeueReusableCell…) or
  // a new one. A null answer shows an empty cell.
  virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& table, IndexPath indexPath) = 0;
  // Whether a left swipe on the row offers to delete it.
  virtual bool canEditRowAtIndexPath(TableView& /*table*/, IndexPath /*indexPath*/) { return false; }
  // The delete button of a swiped row was pressed: remove the row from the data, then tell the
  // table (deleteRowsAtIndexPaths or reloadData).
  virtual void commitEditingStyle(TableView& /*table*/, TableViewCellEditingStyle /*style*/, IndexPath /*indexPath*/) {}
};

// What a table asks and tells besides the rows (and, as a scroll delegate, its scrolling).
class TableViewDelegate : public ScrollViewDelegate {
 public:
  // The row's height; the table's rowHeight() when nothing is answered.
  virtual std::optional<double> heightForRowAtIndexPath(TableView& /*table*/, IndexPath /*indexPath*/) {
    return std::nullopt;
  }
  // Just before a cell is shown for a row (each time it comes into view or is reloaded).
  virtual void willDisplayCell(TableView& /*table*/, TableViewCell& /*cell*/, IndexPath /*indexPath*/) {}
  // A tap selected the row (not sent for selectRowAtIndexPath from code).
  virtual void didSelectRowAtIndexPath(TableView& /*table*/, IndexPath /*indexPath*/) {}
};

// A vertical list of rows in sections, drawn by cells that are made only for the rows in view
// and reused as rows scroll away.
//
// Geometry: the header view (when set) sits at the top; rows follow it, section after section,
// each as tall as the delegate answers (rowHeight() otherwise). The content size follows.
// The cells in view are placed whenever the offset changes, the table is reloaded or rows are
// deleted, so visibleCells() and indexPathsForVisibleRows() answer for the offset at once.
//
// Touches: a tap on a row highlights it while the finger is down and selects it on release
// (didSelectRowAtIndexPath); a drag cancels that. A left swipe on a row that the data source
// lets edit shows a "删除" button at the row's right edge; pressing it calls
// commitEditingStyle(Delete); a tap elsewhere or a drag hides it.
//
// Main thread only.
class TableView : public ScrollView {
 public:
  static constexpr double kDeleteButtonWidth = 82;
  // Rows deleted with a fade fade out, and the rows after them move up, in this time.
  static constexpr double kRowAnimationSeconds = 0.3;

  TableView();
  explicit TableView(const Rect& frame);
  std::string className() const override { return "UITableView"; }

  void setDataSource(std::weak_ptr<TableViewDataSource> source) { dataSource_ = std::move(source); }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  // The table delegate is also the scroll delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  const std::shared_ptr<View>& tableHeaderView() const { return header_; }
  // Placed at the top at its own height, as wide as the table.
  void setTableHeaderView(std::shared_ptr<View> header);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style);
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(Color color);
  bool allowsSelection() const { return allowsSelection_; }
  void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

  // ---- Cells --------------------------------------------------------------------------------
  // Makes cells for an identifier when none is waiting for reuse (cells from a layout file).
  void registerCellFactory(const std::string& reuseIdentifier, std::function<std::shared_ptr<TableViewCell>()> factory);
  // A cell waiting for reuse under the identifier, else one from its factory, else null.
  std::shared_ptr<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier);

  // ---- Rows ---------------------------------------------------------------------------------
  int numberOfSections() const { return static_cast<int>(rowCounts_.size()); }
  int numberOfRowsInSection(int section) const;
  // Asks the data source again for everything; the offset stays. A table that was never loaded
  // loads when it enters a window or is first laid out.
  void reloadData();
  // The rows' cells are asked for again (heights too); the animation is not shown.
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);
  // The data source has already removed these rows. With Fade their cells fade out while the
  // rows below move up; visibleCells() and the row geometry answer for the new rows at once.
  // If the data source's counts do not match the deletion, the table reloads instead.
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation);

  Rect rectForRowAtIndexPath(IndexPath indexPath) const;
  std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell& cell) const;
  // The cell of a row in view, else null.
  std::shared_ptr<TableViewCell> cellForRowAtIndexPath(IndexPath indexPath) const;
  // The rows in view (from the offset, the bounds' height and the row heights), top to bottom.
  std::vector<std::shared_ptr<TableViewCell>> visibleCells();
  std::vector<IndexPath> indexPathsForVisibleRows();

  // Scrolls so that the row is at the top, middle or bottom of the view (None: just into
  // view), kept inside the content.
  void scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated);

  // ---- Selection ----------------------------------------------------------------------------
  void selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated, TableViewScrollPosition position);
  void deselectRowAtIndexPath(IndexPath indexPath, bool animated);
  std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }

  // ---- Swipe to delete ----------------------------------------------------------------------
  // The row whose delete button shows, if any.
  std::optional<IndexPath> indexPathForDeleteConfirmation() const { return confirming_; }
  // What a left swipe on the row does (also callable from code).
  void showDeleteConfirmationForRow(IndexPath indexPath);
  void hideDeleteConfirmation();

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void touchesCancelled(const TouchSet& touches, const Event& event) override;

 protected:
  void contentOffsetDidChange() override;
  void willMoveToWindow(Window* window) override;

 private:
  void init();
  // Row counts and tops from the data source and delegate; the content size.
  void computeGeometry();
  // Puts cells on the rows in view and takes them off the others.
  void tile();
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  std::shared_ptr<TableViewCell> makeCell(IndexPath indexPath);
  int flatIndex(IndexPath indexPath) const;  // -1 when out of range
  IndexPath indexPathOfFlat(int flat) const;
  int rowCount() const { return static_cast<int>(rowTops_.size()); }
  double rowsTop() const;
  void onSwipe(SwipeGestureRecognizer& swipe);
  void commitDelete(IndexPath indexPath);
  void updateSeparator(TableViewCell& cell) const;

  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  double rowHeight_ = TableViewCell::kDefaultHeight;
  std::shared_ptr<View> header_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_{0.88, 0.88, 0.88, 1};
  bool allowsSelection_ = true;

  std::vector<int> rowCounts_;   // per section
  std::vector<double> rowTops_;  // per row, all sections flattened, from the first row's top
  std::vector<double> rowHeights_;
  std::map<int, std::shared_ptr<TableViewCell>> visible_;  // flat row → cell
  std::map<std::string, std::vector<std::shared_ptr<TableViewCell>>> reusable_;
  std::map<std::string, std::function<std::shared_ptr<TableViewCell>()>> factories_;
  std::optional<IndexPath> selected_;
  std::optional<int> touchedRow_;
  std::optional<IndexPath> confirming_;
  std::shared_ptr<SwipeGestureRecognizer> swipe_;
  bool loaded_ = false;  // the data source was asked at least once
};

using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace platform::ui
