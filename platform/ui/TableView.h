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
// Plain: rows run edge to edge, sections meet unless headers or footers are asked for.
// Grouped: sections stand apart on a grey ground, with a gap above and below each (the
// section header and footer heights), each closed by lines along its top and bottom edges.
enum class TableViewStyle { Plain, Grouped };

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
  // The title of a row's delete button ("删除" when nothing is answered).
  virtual std::optional<std::string> titleForDeleteConfirmationButton(TableView& /*table*/, IndexPath /*indexPath*/) {
    return std::nullopt;
  }

  // A section's header and footer: their heights (the table's sectionHeaderHeight() and
  // sectionFooterHeight() when nothing is answered), and the views shown there, asked for each
  // time the header or footer comes into view (null: the gap stays empty).
  virtual std::optional<double> heightForHeaderInSection(TableView& /*table*/, int /*section*/) { return std::nullopt; }
  virtual std::optional<double> heightForFooterInSection(TableView& /*table*/, int /*section*/) { return std::nullopt; }
  virtual std::shared_ptr<View> viewForHeaderInSection(TableView& /*table*/, int /*section*/) { return nullptr; }
  virtual std::shared_ptr<View> viewForFooterInSection(TableView& /*table*/, int /*section*/) { return nullptr; }
};

// A vertical list of rows in sections, drawn by cells that are made only for the rows in view
// and reused as rows scroll away.
//
// Geometry: the table header view (when set) sits at the top; the sections follow it, each as
// its header, its rows (each as tall as the delegate answers, rowHeight() otherwise) and its
// footer; the table footer view comes last. The content size follows. Section headers and
// footers scroll with their rows (they do not stay pinned at the top in the plain style).
// The cells and section views in view are placed whenever the offset changes, the table is
// reloaded or rows are deleted, so visibleCells() and indexPathsForVisibleRows() answer for
// the offset at once.
//
// Separators: a line under each row from the separator inset's left to the width less its
// right (a cell may have its own inset); in the grouped style each section's first row also
// has one along its top and its last row one across the whole width.
//
// Touches: a tap on a row highlights it while the finger is down and selects it on release
// (didSelectRowAtIndexPath); a drag cancels that. A left swipe on a row that the data source
// lets edit shows a "删除" button (or the delegate's title) at the row's right edge; pressing it calls
// commitEditingStyle(Delete); a tap elsewhere or a drag hides it.
//
// Main thread only.
class TableView : public ScrollView {
 public:
  static constexpr double kDeleteButtonWidth = 82;
  // Rows deleted with a fade fade out, and the rows after them move up, in this time.
  static constexpr double kRowAnimationSeconds = 0.3;

  // The grey ground of the grouped style.
  static constexpr Color kGroupedBackgroundColor = Color::rgb255(239, 239, 244);
  // The gap above and below each section of a grouped table unless the delegate answers.
  static constexpr double kGroupedSectionGap = 18;

  TableView();
  explicit TableView(const Rect& frame, TableViewStyle style = TableViewStyle::Plain);
  std::string className() const override { return "UITableView"; }
  TableViewStyle style() const { return style_; }
  // For tables made before their style is known (layout files): the ground and the section
  // gaps become the style's, unless they were set to something else already.
  void setStyle(TableViewStyle style);

  void setDataSource(std::weak_ptr<TableViewDataSource> source) { dataSource_ = std::move(source); }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  // The table delegate is also the scroll delegate.
  void setDelegate(std::weak_ptr<TableViewDelegate> delegate);
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  // Section header and footer heights unless the delegate answers: 0 in the plain style,
  // kGroupedSectionGap in the grouped one.
  double sectionHeaderHeight() const { return sectionHeaderHeight_; }
  void setSectionHeaderHeight(double height);
  double sectionFooterHeight() const { return sectionFooterHeight_; }
  void setSectionFooterHeight(double height);
  const std::shared_ptr<View>& tableHeaderView() const { return header_; }
  // Placed at the top at its own height, as wide as the table.
  void setTableHeaderView(std::shared_ptr<View> header);
  const std::shared_ptr<View>& tableFooterView() const { return footer_; }
  // Placed under the last section at its own height, as wide as the table.
  void setTableFooterView(std::shared_ptr<View> footer);
  TableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
  void setSeparatorStyle(TableViewCellSeparatorStyle style);
  Color separatorColor() const { return separatorColor_; }
  void setSeparatorColor(Color color);
  // Left and right are used: 15 pt from the left by default.
  EdgeInsets separatorInset() const { return separatorInset_; }
  void setSeparatorInset(EdgeInsets inset);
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
  // A section's header and footer areas (empty for a section that does not exist).
  Rect rectForHeaderInSection(int section) const;
  Rect rectForFooterInSection(int section) const;
  // The header or footer view shown for a section in view, else null.
  std::shared_ptr<View> headerViewForSection(int section) const;
  std::shared_ptr<View> footerViewForSection(int section) const;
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
  // The style's ground colour and section gaps.
  void applyStyle();
  // Row counts and tops from the data source and delegate; the content size.
  void computeGeometry();
  // Puts cells on the rows in view and takes them off the others.
  void tile();
  void enqueue(const std::shared_ptr<TableViewCell>& cell);
  std::shared_ptr<TableViewCell> makeCell(IndexPath indexPath);
  int flatIndex(IndexPath indexPath) const;  // -1 when out of range
  IndexPath indexPathOfFlat(int flat) const;
  int rowCount() const { return static_cast<int>(rowTops_.size()); }
  double tableHeaderHeight() const;
  // Asks for the section views that came into view, drops those that left.
  enum class SectionEdge { Header, Footer };
  void tileSectionViews(SectionEdge edge, double top, double bottom);
  // Puts the section views in view and the table footer view where the geometry says.
  void placeSupplementaryViews();
  void removeSectionViews();
  void onSwipe(SwipeGestureRecognizer& swipe);
  void commitDelete(IndexPath indexPath);
  void updateSeparator(TableViewCell& cell, IndexPath indexPath) const;
  void updateSeparators();

  // Where a section lies in the content: its header, its rows, its footer.
  struct SectionGeometry {
    double headerTop = 0;
    double headerHeight = 0;
    double footerTop = 0;
    double footerHeight = 0;
  };

  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  TableViewStyle style_ = TableViewStyle::Plain;
  double rowHeight_ = TableViewCell::kDefaultHeight;
  double sectionHeaderHeight_ = 0;
  double sectionFooterHeight_ = 0;
  std::shared_ptr<View> header_;
  std::shared_ptr<View> footer_;
  TableViewCellSeparatorStyle separatorStyle_ = TableViewCellSeparatorStyle::SingleLine;
  Color separatorColor_{0.88, 0.88, 0.88, 1};
  EdgeInsets separatorInset_{0, 15, 0, 0};
  bool allowsSelection_ = true;

  std::vector<int> rowCounts_;  // per section
  std::vector<SectionGeometry> sections_;
  std::vector<double> rowTops_;  // per row, all sections flattened, in content coordinates
  std::vector<double> rowHeights_;
  double footerTop_ = 0;                                   // of the table footer view
  std::map<int, std::shared_ptr<TableViewCell>> visible_;  // flat row → cell
  std::map<int, std::shared_ptr<View>> visibleHeaders_;    // section → its header view in view
  std::map<int, std::shared_ptr<View>> visibleFooters_;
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
