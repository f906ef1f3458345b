/*
 * Turns a data source's rows into a scrolling stack of cells, of which just those near the current
 * offset exist. computeGeometry asks the data source and delegate for counts and heights and
 * stores running tops. tile then compares those tops with the offset, recycles what left the view
 * and requests what entered it. Rows are keyed internally by a flat index across all sections,
 * which means something only for the counts it was computed from, so changes to the rows convert
 * indexes before recomputing. Selection, the touched row and the open delete button are kept as
 * table state apart from the cells, which come and go.
 */
#include "platform/ui/TableView.h"

#include <algorithm>
#include <set>

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

namespace {
constexpr char kDeleteTitle[] = "删除";
constexpr Color kDeleteRed{0.96, 0.23, 0.19, 1};
}  // namespace

TableView::TableView() { init(); }

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) { init(); }

// Runs inside the constructors, where weak_from_this() is still empty because no shared_ptr owns
// the table yet. The recognizer is therefore just created here and is attached in
// willMoveToWindow.
void TableView::init() {
  setAlwaysBounceVertical(true);
  applyStyle();
  swipe_ = std::make_shared<SwipeGestureRecognizer>();
  swipe_->setDirection(SwipeDirectionLeft);
  // The lambda captures nothing and finds its table through the recognizer's view, so swipe_,
  // which the table owns, does not own the table in return.
  swipe_->addAction(this, [](GestureRecognizer& r) {
    if (auto table = std::dynamic_pointer_cast<TableView>(r.view()))
      table->onSwipe(static_cast<SwipeGestureRecognizer&>(r));
  });
}

namespace {
Color groundOf(TableViewStyle style) {
  return style == TableViewStyle::Grouped ? TableView::kGroupedBackgroundColor : Color::white();
}
double sectionGapOf(TableViewStyle style) {
  return style == TableViewStyle::Grouped ? TableView::kGroupedSectionGap : 0;
}
}  // namespace

void TableView::applyStyle() {
  setBackgroundColor(groundOf(style_));
  sectionHeaderHeight_ = sectionGapOf(style_);
  sectionFooterHeight_ = sectionGapOf(style_);
}

// A value counts as untouched when it equals the old style's default. Going from Plain to Grouped,
// a header height of 0 becomes 18 while one of 30 stays; a height set to 0 on purpose also becomes
// 18, since it can't be told from the default.
void TableView::setStyle(TableViewStyle style) {
  const TableViewStyle old = style_;
  style_ = style;
  // Values already set otherwise (a layout entry's properties come in name order) stay.
  if (backgroundColor() == groundOf(old)) setBackgroundColor(groundOf(style));
  if (sectionHeaderHeight_ == sectionGapOf(old)) sectionHeaderHeight_ = sectionGapOf(style);
  if (sectionFooterHeight_ == sectionGapOf(old)) sectionFooterHeight_ = sectionGapOf(style);
  // Before the first load there is no geometry to correct, and computing it here would question
  // the data source early.
  if (!loaded_) return;
  computeGeometry();
  tile();
  updateSeparators();
}

void TableView::willMoveToWindow(Window* window) {
  ScrollView::willMoveToWindow(window);
  // The view() test keeps the recognizer from being added again when the table moves to another
  // window.
  if (window && !swipe_->view()) addGestureRecognizer(swipe_);
  if (window && !loaded_) reloadData();  // a table shows its rows without being asked
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate) {
  tableDelegate_ = delegate;
  ScrollView::setDelegate(std::weak_ptr<ScrollViewDelegate>(delegate.lock()));
}

// The height is stored as given; computeGeometry raises a negative one to 0. On a loaded table
// this asks the data source and delegate for all counts and heights again, but cells already in
// view are kept and just get new frames.
void TableView::setRowHeight(double height) {
  rowHeight_ = height;
  if (!loaded_) return;
  computeGeometry();
  tile();
}

void TableView::setSectionHeaderHeight(double height) {
  sectionHeaderHeight_ = std::max(0.0, height);
  if (!loaded_) return;
  computeGeometry();
  tile();
}

void TableView::setSectionFooterHeight(double height) {
  sectionFooterHeight_ = std::max(0.0, height);
  if (!loaded_) return;
  computeGeometry();
  tile();
}

// Null takes the header away. The view keeps its own height and that height shifts every section
// down, so a loaded table must recompute its row tops.
void TableView::setTableHeaderView(std::shared_ptr<View> header) {
  if (header_) header_->removeFromSuperview();
  header_ = std::move(header);
  if (header_) {
    header_->setFrame({0, 0, bounds().width(), header_->frame().height()});
    header_->setAutoresizingMask(header_->autoresizingMask() | AutoresizingFlexibleWidth);
    addSubview(header_);
  }
  if (!loaded_) return;
  computeGeometry();
  tile();
}

void TableView::setTableFooterView(std::shared_ptr<View> footer) {
  if (footer_) footer_->removeFromSuperview();
  footer_ = std::move(footer);
  // No frame is set here, because the footer's place depends on the rows above it;
  // placeSupplementaryViews sets it from footerTop_.
  if (footer_) {
    footer_->setAutoresizingMask(footer_->autoresizingMask() | AutoresizingFlexibleWidth);
    addSubview(footer_);
  }
  if (!loaded_) return;
  computeGeometry();
  tile();
}

void TableView::setSeparatorStyle(TableViewCellSeparatorStyle style) {
  separatorStyle_ = style;
  updateSeparators();
}

void TableView::setSeparatorColor(Color color) {
  separatorColor_ = color;
  updateSeparators();
}

void TableView::setSeparatorInset(EdgeInsets inset) {
  separatorInset_ = inset;
  updateSeparators();
}

// In a grouped section of three rows, row 0 gets the top edge and row 2 the full-width bottom
// line; in a section of one row, row 0 gets both. The result depends on the row count, so cells
// that stay in view need this again when neighbouring rows go.
void TableView::updateSeparator(TableViewCell& cell, IndexPath indexPath) const {
  CellSeparator separator;
  if (separatorStyle_ == TableViewCellSeparatorStyle::SingleLine) separator.color = separatorColor_;
  separator.inset = separatorInset_;
  if (style_ == TableViewStyle::Grouped) {
    separator.topEdge = indexPath.row == 0;
    separator.bottomFullWidth = indexPath.row == numberOfRowsInSection(indexPath.section) - 1;
  }
  cell.setSeparator(separator);
}

void TableView::updateSeparators() {
  for (const auto& [row, cell] : visible_) updateSeparator(*cell, indexPathOfFlat(row));
}

// ---- Cells -----------------------------------------------------------------------------------

void TableView::registerCellFactory(const std::string& reuseIdentifier,
                                    std::function<std::shared_ptr<TableViewCell>()> factory) {
  factories_[reuseIdentifier] = std::move(factory);
}

// Takes the most recently retired cell first. Just a reused cell gets prepareForReuse; one from
// the factory is handed out as made. An unknown identifier or an empty factory function gives
// null.
std::shared_ptr<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& reuseIdentifier) {
  auto it = reusable_.find(reuseIdentifier);
  if (it != reusable_.end() && !it->second.empty()) {
    auto cell = std::move(it->second.back());
    it->second.pop_back();
    cell->prepareForReuse();
    return cell;
  }
  auto f = factories_.find(reuseIdentifier);
  return f != factories_.end() && f->second ? f->second() : nullptr;
}

// Callers take the cell out of visible_ themselves, before or after which this never looks there.
// A cell without a reuse identifier is not kept and lives on only if someone else holds it.
void TableView::enqueue(const std::shared_ptr<TableViewCell>& cell) {
  cell->removeFromSuperview();
  // The cell that carries the delete button is leaving, so the table forgets the confirmation.
  // hideDeleteConfirmation would not do here: it looks the cell up in visible_, where it may no
  // longer be.
  if (confirming_ && cell->deleteConfirmationButton()) confirming_.reset();
  if (!cell->reuseIdentifier().empty()) reusable_[cell->reuseIdentifier()].push_back(cell);
}

std::shared_ptr<TableViewCell> TableView::makeCell(IndexPath indexPath) {
  std::shared_ptr<TableViewCell> cell;
  if (auto ds = dataSource()) cell = ds->cellForRowAtIndexPath(*this, indexPath);
  return cell ? cell : std::make_shared<TableViewCell>();
}

// ---- Geometry --------------------------------------------------------------------------------

int TableView::numberOfRowsInSection(int section) const {
  return section >= 0 && section < numberOfSections() ? rowCounts_[std::size_t(section)] : 0;
}

// Adds up the rows of the sections before this one. With row counts 2, 0 and 3, section 2 row 1
// becomes 2 + 0 + 1 = 3.
int TableView::flatIndex(IndexPath ip) const {
  if (ip.section < 0 || ip.section >= numberOfSections() || ip.row < 0 ||
      ip.row >= rowCounts_[std::size_t(ip.section)]) {
    return -1;
  }
  int flat = 0;
  for (int s = 0; s < ip.section; ++s) flat += rowCounts_[std::size_t(s)];
  return flat + ip.row;
}

// The reverse of flatIndex: with counts 2, 0 and 3, flat 3 drops to 1 after section 0, passes the
// empty section 1 and ends as section 2 row 1. The index must be in range; one past the last row
// yields a section that does not exist.
IndexPath TableView::indexPathOfFlat(int flat) const {
  int s = 0;
  while (s < numberOfSections() && flat >= rowCounts_[std::size_t(s)]) flat -= rowCounts_[std::size_t(s++)];
  return {s, flat};
}

double TableView::tableHeaderHeight() const { return header_ ? header_->frame().height() : 0; }

// Rebuilds all stored positions from scratch but leaves the cells alone, so callers follow it with
// tile. Without a data source the table has no sections. Negative counts and heights are raised to
// 0, which keeps rowTops_ in ascending order for the binary searches in tile and
// indexPathForRowAtPoint.
void TableView::computeGeometry() {
  loaded_ = true;
  auto ds = dataSource();
  auto d = tableDelegate();
  rowCounts_.clear();
  sections_.clear();
  rowTops_.clear();
  rowHeights_.clear();
  const int sections = ds ? std::max(0, ds->numberOfSectionsInTableView(*this)) : 0;
  // All counts are stored before any height is asked for, so a delegate that calls
  // numberOfRowsInSection while answering a height already gets the new counts.
  for (int s = 0; s < sections; ++s) rowCounts_.push_back(std::max(0, ds->numberOfRowsInSection(*this, s)));
  auto answered = [](std::optional<double> h, double fallback) { return std::max(0.0, h.value_or(fallback)); };
  // With a 50 pt table header, gaps of 18 and two rows of 44, the section header starts at 50, the
  // rows at 68 and 112, the section footer at 156 and the next section at 174.
  double y = tableHeaderHeight();
  for (int s = 0; s < sections; ++s) {
    SectionGeometry section;
    section.headerTop = y;
    section.headerHeight = answered(d ? d->heightForHeaderInSection(*this, s) : std::nullopt, sectionHeaderHeight_);
    y += section.headerHeight;
    for (int r = 0; r < rowCounts_[std::size_t(s)]; ++r) {
      const double height = answered(d ? d->heightForRowAtIndexPath(*this, {s, r}) : std::nullopt, rowHeight_);
      rowTops_.push_back(y);
      rowHeights_.push_back(height);
      y += height;
    }
    section.footerTop = y;
    section.footerHeight = answered(d ? d->heightForFooterInSection(*this, s) : std::nullopt, sectionFooterHeight_);
    y += section.footerHeight;
    sections_.push_back(section);
  }
  footerTop_ = y;
  setContentSize({bounds().width(), y + (footer_ ? footer_->frame().height() : 0)});
}

Rect TableView::rectForRowAtIndexPath(IndexPath indexPath) const {
  const int flat = flatIndex(indexPath);
  if (flat < 0) return {};
  return {0, rowTops_[std::size_t(flat)], bounds().width(), rowHeights_[std::size_t(flat)]};
}

Rect TableView::rectForHeaderInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const auto& g = sections_[std::size_t(section)];
  return {0, g.headerTop, bounds().width(), g.headerHeight};
}

Rect TableView::rectForFooterInSection(int section) const {
  if (section < 0 || section >= numberOfSections()) return {};
  const auto& g = sections_[std::size_t(section)];
  return {0, g.footerTop, bounds().width(), g.footerHeight};
}

// Null can mean that the section is out of view or that the delegate gave no view for it.
std::shared_ptr<View> TableView::headerViewForSection(int section) const {
  auto it = visibleHeaders_.find(section);
  return it == visibleHeaders_.end() ? nullptr : it->second;
}

std::shared_ptr<View> TableView::footerViewForSection(int section) const {
  auto it = visibleFooters_.find(section);
  return it == visibleFooters_.end() ? nullptr : it->second;
}

// Only y counts; x is not looked at. The search finds the last row that starts at or above y, and
// the second test rejects points below that row's end, such as those in a section gap. With 44 pt
// rows at 68 and 112, y = 112 is the second row, while 60 and 156 hit none.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point p) const {
  const double y = p.y;
  if (rowTops_.empty()) return std::nullopt;
  const auto it = std::upper_bound(rowTops_.begin(), rowTops_.end(), y);
  const int flat = static_cast<int>(it - rowTops_.begin()) - 1;
  if (flat < 0 || y >= rowTops_[std::size_t(flat)] + rowHeights_[std::size_t(flat)]) return std::nullopt;
  return indexPathOfFlat(flat);
}

// Searches just the cells assigned to rows, so a deleted cell that is still fading on screen is
// not found. The fade's completion in deleteRowsAtIndexPaths relies on this.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell& cell) const {
  for (const auto& [flat, c] : visible_) {
    if (c.get() == &cell) return indexPathOfFlat(flat);
  }
  return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
  // A path out of range becomes -1, which is no key in visible_, so it ends as null without a
  // separate check.
  auto it = visible_.find(flatIndex(indexPath));
  return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() {
  // A pending layout could still change which rows are in view, so it is carried out first. The
  // map is ordered by flat row, which gives the top-to-bottom order.
  if (needsLayout()) layoutIfNeeded();
  std::vector<std::shared_ptr<TableViewCell>> cells;
  for (const auto& [flat, cell] : visible_) cells.push_back(cell);
  return cells;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() {
  if (needsLayout()) layoutIfNeeded();
  std::vector<IndexPath> rows;
  for (const auto& [flat, cell] : visible_) rows.push_back(indexPathOfFlat(flat));
  return rows;
}

// ---- Tiling ----------------------------------------------------------------------------------

void TableView::layoutSubviews() {
  // Covers a table that is laid out before it was ever loaded. Later layouts just adapt widths and
  // tile again, without asking for counts or heights.
  if (!loaded_) computeGeometry();
  if (header_) header_->setFrame({0, 0, bounds().width(), header_->frame().height()});
  setContentSize({bounds().width(), contentSize().height});
  tile();
}

void TableView::contentOffsetDidChange() { tile(); }

// Compares the sections in view with those already shown, first dropping the ones that left, then
// asking for the new ones. An area of zero height, or one that merely touches the view's edge, is
// not in view, so the delegate is not asked for its view.
void TableView::tileSectionViews(SectionEdge edge, double top, double bottom) {
  auto& shown = edge == SectionEdge::Header ? visibleHeaders_ : visibleFooters_;
  std::set<int> wanted;
  for (int s = 0; s < numberOfSections(); ++s) {
    const Rect r = edge == SectionEdge::Header ? rectForHeaderInSection(s) : rectForFooterInSection(s);
    if (r.height() > 0 && r.y() < bottom && r.maxY() > top) wanted.insert(s);
  }
  for (auto it = shown.begin(); it != shown.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    if (it->second) it->second->removeFromSuperview();
    it = shown.erase(it);
  }
  auto d = tableDelegate();
  for (int s : wanted) {
    if (shown.count(s)) continue;
    std::shared_ptr<View> view;
    // Asked once per appearance; a null answer is remembered until the section leaves the view.
    if (d)
      view = edge == SectionEdge::Header ? d->viewForHeaderInSection(*this, s) : d->viewForFooterInSection(*this, s);
    if (view) {
      view->setAutoresizingMask(view->autoresizingMask() | AutoresizingFlexibleWidth);
      insertSubviewAt(view, 0);
    }
    shown[s] = std::move(view);
  }
}

// Sets a frame just where it differs. It is separate from tile so that deleteRowsAtIndexPaths can
// also call it inside an animation block and let these views move along with the rows.
void TableView::placeSupplementaryViews() {
  auto place = [](const std::shared_ptr<View>& view, const Rect& frame) {
    if (view && view->frame() != frame) view->setFrame(frame);
  };
  for (const auto& [s, view] : visibleHeaders_) place(view, rectForHeaderInSection(s));
  for (const auto& [s, view] : visibleFooters_) place(view, rectForFooterInSection(s));
  if (footer_) place(footer_, {0, footerTop_, bounds().width(), footer_->frame().height()});
}

// Clearing the maps also forgets remembered null answers, so the next tile asks the delegate again
// for each section in view.
void TableView::removeSectionViews() {
  for (auto* shown : {&visibleHeaders_, &visibleFooters_}) {
    for (const auto& [s, view] : *shown) {
      if (view) view->removeFromSuperview();
    }
    shown->clear();
  }
}

// Can run at any time after the geometry is current and changes just what differs. With 44 pt rows
// from 0, offset 100 and height 100, the search starts at row 2 (88 to 132), rows 3 and 4 follow,
// and row 5 at 220 lies beyond 200, so rows 2 to 4 are wanted.
void TableView::tile() {
  const double top = contentOffset().y;
  const double bottom = top + bounds().height();
  int first = 0;
  if (!rowTops_.empty()) {
    // The last row starting at or above the offset is the first that can show. The clamp to 0
    // serves offsets above the first row, as over the table header or while bouncing.
    first =
        std::max(0, static_cast<int>(std::upper_bound(rowTops_.begin(), rowTops_.end(), top) - rowTops_.begin()) - 1);
  }
  std::set<int> wanted;
  for (int row = first; row < rowCount() && rowTops_[std::size_t(row)] < bottom; ++row) {
    if (rowTops_[std::size_t(row)] + rowHeights_[std::size_t(row)] > top) wanted.insert(row);
  }
  // Cells that left are retired before new ones are requested, so the data source can dequeue them
  // again in this same pass.
  for (auto it = visible_.begin(); it != visible_.end();) {
    if (wanted.count(it->first)) {
      ++it;
      continue;
    }
    auto cell = it->second;
    it = visible_.erase(it);
    enqueue(cell);
  }
  const double width = bounds().width();
  for (int row : wanted) {
    const Rect frame{0, rowTops_[std::size_t(row)], width, rowHeights_[std::size_t(row)]};
    auto found = visible_.find(row);
    if (found != visible_.end()) {
      if (found->second->frame() != frame) found->second->setFrame(frame);
      continue;
    }
    const IndexPath ip = indexPathOfFlat(row);
    auto cell = makeCell(ip);
    cell->setFrame(frame);
    cell->setAutoresizingMask(AutoresizingFlexibleWidth);  // rows follow the table's width
    updateSeparator(*cell, ip);
    // Selection belongs to the row, so a cell returning to view gets it back here. With selection
    // style None the row stays selected in selected_ but its cell does not show it.
    cell->setSelected(selected_ == ip && cell->selectionStyle() != TableViewCellSelectionStyle::None);
    // The delegate comes after the table's own settings, so its changes to the cell stand. The
    // cell is not in visible_ yet, so cellForRowAtIndexPath does not return it during this call.
    if (auto d = tableDelegate()) d->willDisplayCell(*this, *cell, ip);
    insertSubviewAt(cell, 0);
    visible_[row] = cell;
  }
  tileSectionViews(SectionEdge::Header, top, bottom);
  tileSectionViews(SectionEdge::Footer, top, bottom);
  placeSupplementaryViews();
}

// ---- Changes ---------------------------------------------------------------------------------

void TableView::reloadData() {
  hideDeleteConfirmation();
  auto old = std::move(visible_);
  visible_.clear();
  for (const auto& [row, cell] : old) enqueue(cell);
  selected_.reset();
  touchedRow_.reset();
  removeSectionViews();
  computeGeometry();
  tile();
}

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation /*animation*/) {
  std::vector<int> flats;
  // Flat indexes are taken with the old counts, before computeGeometry replaces them, because
  // visible_ is keyed by those. Invalid paths become -1, and a path given twice finds no cell the
  // second time; both are skipped below.
  for (const auto& ip : indexPaths) flats.push_back(flatIndex(ip));
  computeGeometry();
  for (int flat : flats) {
    auto it = visible_.find(flat);
    if (it == visible_.end()) continue;
    auto cell = it->second;
    visible_.erase(it);
    enqueue(cell);
  }
  // The emptied rows are filled anew here, and a selected row gets its selection back on the new
  // cell.
  tile();
  updateSeparators();
}

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& indexPaths, TableViewRowAnimation animation) {
  auto ds = dataSource();
  std::set<int> deleted;
  std::vector<int> perSection(rowCounts_.size(), 0);
  for (const auto& ip : indexPaths) {
    const int flat = flatIndex(ip);
    // Invalid paths are ignored and a row named twice counts once, so the expected counts below
    // stay right.
    if (flat >= 0 && deleted.insert(flat).second) ++perSection[std::size_t(ip.section)];
  }
  // The data source must already show the rows gone; anything else is answered with a reload.
  bool consistent = ds && ds->numberOfSectionsInTableView(*this) == numberOfSections();
  // A section of 5 rows losing 2 must now report 3. The check stops at the first mismatch.
  for (int s = 0; consistent && s < numberOfSections(); ++s) {
    consistent = ds->numberOfRowsInSection(*this, s) == rowCounts_[std::size_t(s)] - perSection[std::size_t(s)];
  }
  if (!consistent) return reloadData();

  // Must come before the geometry changes, since confirming_ is a path in the old numbering.
  hideDeleteConfirmation();
  // Subtracts the deleted rows that lay before the old one. With rows 1 and 3 deleted, old row 2
  // becomes 1 and old row 4 becomes 2.
  auto newIndex = [&deleted](int old) {
    return old - static_cast<int>(std::distance(deleted.begin(), deleted.lower_bound(old)));
  };
  // The selection follows its row to the new position, or ends if the row was deleted. It passes
  // through a flat index because the old path can be read only with the old counts and the new one
  // only with the new.
  std::optional<int> keptSelection;
  if (selected_) {
    const int flat = flatIndex(*selected_);
    if (flat >= 0 && !deleted.count(flat)) keptSelection = newIndex(flat);
  }
  selected_.reset();
  auto old = std::move(visible_);
  visible_.clear();
  computeGeometry();
  if (keptSelection) selected_ = indexPathOfFlat(*keptSelection);
  // Automatic fades just as Fade does; None alone skips the animation.
  const bool animated = animation != TableViewRowAnimation::None;
  for (const auto& [row, cell] : old) {
    if (!deleted.count(row)) {
      visible_[newIndex(row)] = cell;
      continue;
    }
    if (!animated) {
      enqueue(cell);
      continue;
    }
    // Off the rows at once; on screen until the fade ends, then back for reuse.
    std::weak_ptr<View> weakTable = weak_from_this();
    std::weak_ptr<TableViewCell> weakCell = cell;
    AnimationParams p{.name = "deleteRowFade", .duration = kRowAnimationSeconds, .completion = {}};
    // Table and cell are held weakly, so the animation keeps neither alive. The cell is retired
    // only if it still sits in this table and has not been given to a row meanwhile.
    p.completion = [weakTable, weakCell](bool) {
      auto c = weakCell.lock();
      auto t = std::static_pointer_cast<TableView>(weakTable.lock());
      if (!c) return;
      if (t && c->superview().get() == t.get() && !t->indexPathForCell(*c)) t->enqueue(c);
    };
    TableViewCell& fading = *cell;
    animate(p, [&fading] { fading.setAlpha(0); });
  }
  if (animated) {
    const double width = bounds().width();
    // Runs before tile, which would otherwise put the cells at their new places without animation.
    // tile then finds these frames already right and just adds rows that moved into view. The
    // block captures locals by reference, so it relies on animate running it before returning.
    animate(AnimationParams{.name = "deleteRowMove", .duration = kRowAnimationSeconds, .completion = {}}, [&] {
      for (const auto& [row, cell] : visible_) {
        cell->setFrame({0, rowTops_[std::size_t(row)], width, rowHeights_[std::size_t(row)]});
      }
      placeSupplementaryViews();
    });
  }
  tile();
  updateSeparators();
}

// For a row at 440 of height 44 in a view 200 high, Top gives 440, Middle 440 + 22 - 100 = 362 and
// Bottom 484 - 200 = 284. None moves just as far as needed and stays put when the row is fully in
// view. A row that does not exist is ignored.
void TableView::scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated) {
  const int flat = flatIndex(indexPath);
  if (flat < 0) return;
  const Rect r = rectForRowAtIndexPath(indexPath);
  const double h = bounds().height();
  double y = contentOffset().y;
  switch (position) {
    case TableViewScrollPosition::Top:
      y = r.y();
      break;
    case TableViewScrollPosition::Middle:
      y = r.y() + r.height() / 2 - h / 2;
      break;
    case TableViewScrollPosition::Bottom:
      y = r.maxY() - h;
      break;
    case TableViewScrollPosition::None:
      if (r.y() < y)
        y = r.y();
      else if (r.maxY() > y + h)
        y = r.maxY() - h;
      break;
  }
  setContentOffset(clampToContent({contentOffset().x, y}), animated);
}

// ---- Selection -------------------------------------------------------------------------------

void TableView::selectRowAtIndexPath(std::optional<IndexPath> indexPath, bool animated,
                                     TableViewScrollPosition position) {
  // The old row is deselected first in every case, so a null or invalid path simply clears the
  // selection.
  if (selected_) {
    if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(false, animated);
  }
  selected_.reset();
  if (!indexPath || flatIndex(*indexPath) < 0) return;
  selected_ = indexPath;
  // A row out of view has no cell to mark; tile does that when it appears. The delegate's
  // didSelectRowAtIndexPath is sent from touchesEnded, not from here.
  if (auto cell = cellForRowAtIndexPath(*indexPath)) {
    cell->setSelected(cell->selectionStyle() != TableViewCellSelectionStyle::None, animated);
  }
  if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(IndexPath indexPath, bool animated) {
  // Does nothing unless this very row is the selected one.
  if (selected_ != indexPath) return;
  if (auto cell = cellForRowAtIndexPath(indexPath)) cell->setSelected(false, animated);
  selected_.reset();
}

void TableView::touchesBegan(const TouchSet& touches, const Event& /*event*/) {
  // With this left empty, touchesEnded does nothing, which is how the early returns below make a
  // touch select no row.
  touchedRow_.reset();
  if (confirming_) {  // the touch only dismisses the delete button
    hideDeleteConfirmation();
    return;
  }
  if (!allowsSelection_ || touches.empty()) return;
  const auto ip = indexPathForRowAtPoint(touches.front()->locationInView(this));
  if (!ip) return;
  touchedRow_ = flatIndex(*ip);
  if (auto cell = cellForRowAtIndexPath(*ip)) {
    cell->setHighlighted(cell->selectionStyle() != TableViewCellSelectionStyle::None);
  }
}

// Movement alone changes neither the touched row nor its highlight; touchesEnded decides by where
// the finger lifts.
void TableView::touchesMoved(const TouchSet& /*touches*/, const Event& /*event*/) {}

void TableView::touchesEnded(const TouchSet& touches, const Event& /*event*/) {
  if (!touchedRow_ || touches.empty()) return;
  const IndexPath touched = indexPathOfFlat(*touchedRow_);
  touchedRow_.reset();
  auto cell = cellForRowAtIndexPath(touched);
  if (cell) cell->setHighlighted(false);
  // The finger must lift over the row it came down on; otherwise just the highlight is removed.
  if (indexPathForRowAtPoint(touches.front()->locationInView(this)) != touched) return;
  selectRowAtIndexPath(touched, false, TableViewScrollPosition::None);
  // Sent last, when the selection is already in place and the touch state cleared, so the delegate
  // may deselect the row or reload the table here.
  if (auto d = tableDelegate()) d->didSelectRowAtIndexPath(*this, touched);
}

void TableView::touchesCancelled(const TouchSet& /*touches*/, const Event& /*event*/) {
  if (!touchedRow_) return;
  if (auto cell = cellForRowAtIndexPath(indexPathOfFlat(*touchedRow_))) cell->setHighlighted(false);
  touchedRow_.reset();
}

// ---- Swipe to delete -------------------------------------------------------------------------

void TableView::onSwipe(SwipeGestureRecognizer& swipe) {
  if (swipe.state() != GestureState::Ended) return;
  const auto ip = indexPathForRowAtPoint(swipe.locationInView(this));
  hideDeleteConfirmation();
  auto ds = dataSource();
  if (ip && ds && ds->canEditRowAtIndexPath(*this, *ip)) showDeleteConfirmationForRow(*ip);
}

void TableView::showDeleteConfirmationForRow(IndexPath indexPath) {
  hideDeleteConfirmation();
  auto cell = cellForRowAtIndexPath(indexPath);
  // A row out of view has no cell to carry the button, so nothing is shown and no confirmation is
  // recorded.
  if (!cell) return;
  auto button = std::make_shared<Button>(Rect{0, 0, kDeleteButtonWidth, cell->bounds().height()});
  std::optional<std::string> title;
  if (auto delegate = tableDelegate()) title = delegate->titleForDeleteConfirmationButton(*this, indexPath);
  // The built-in title is used only when the delegate gives no answer; an empty string counts as
  // an answer.
  button->setTitle(title.value_or(kDeleteTitle), ControlStateNormal);
  button->setTitleColor(Color::white(), ControlStateNormal);
  button->setBackgroundColor(kDeleteRed);
  // The table holds the cell and the cell gets the button, so a strong pointer in the button's
  // action would form an ownership cycle.
  std::weak_ptr<View> weakTable = weak_from_this();
  button->addAction(
      "deleteConfirmed:",
      [weakTable, indexPath](Control&) {
        if (auto t = std::static_pointer_cast<TableView>(weakTable.lock())) t->commitDelete(indexPath);
      },
      ControlEventTouchUpInside);
  confirming_ = indexPath;
  cell->showDeleteConfirmation(std::move(button));
}

void TableView::hideDeleteConfirmation() {
  if (!confirming_) return;
  if (auto cell = cellForRowAtIndexPath(*confirming_)) cell->hideDeleteConfirmation();
  confirming_.reset();
}

// The button goes first, while its path still matches the rows, because the data source may delete
// or reload rows during the call. The table removes no row by itself here.
void TableView::commitDelete(IndexPath indexPath) {
  hideDeleteConfirmation();
  if (auto ds = dataSource()) ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, indexPath);
}

}  // namespace platform::ui
