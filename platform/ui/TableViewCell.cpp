/*
 * Lays out and paints one table row. The setters store state and ask for a redraw, a new layout or
 * both; layoutSubviews() places the child views and draw() paints highlight, accessory mark and
 * separators. accessorySize() feeds accessoryRect(), which feeds contentRect(), so the mark and
 * the content's edge agree. A delete button empties accessoryRect() and takes the right edge for
 * itself. Child views can join once a shared_ptr holds the cell, so several entry points call
 * attachContentView().
 */
#include "platform/ui/TableViewCell.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

namespace {
// The highlight of a touched or selected row, by selection style.
Color selectionColor(TableViewCellSelectionStyle style) {
  // Blue and Default share the blue; None would get it too, but draw() skips the fill for that
  // style.
  return style == TableViewCellSelectionStyle::Gray ? Color{0.85, 0.85, 0.85, 1} : Color{0.0, 0.45, 0.95, 1};
}

// The marks of the accessory types: a grey chevron, a blue tick.
constexpr Size kChevronSize{8, 13};
constexpr Size kCheckmarkSize{14, 11};
constexpr Color kChevronColor = Color::rgb255(199, 199, 204);
constexpr Color kCheckmarkColor = Color::rgb255(0, 122, 255);
constexpr double kSeparatorWidth = 0.5;
// A cell's separator starts 15 pt in unless told otherwise.
constexpr EdgeInsets kDefaultSeparatorInset{0, 15, 0, 0};
}  // namespace

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : View(Rect{0, 0, 320, kDefaultHeight}), reuseIdentifier_(std::move(reuseIdentifier)) {
  separator_.inset = kDefaultSeparatorInset;
  setBackgroundColor(Color::white());
  contentView_ = std::make_shared<TableViewCellContentView>(bounds());
  contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

// Can be called repeatedly: a content view that has a superview and an accessory that is already
// here are left alone. Before a shared_ptr owns the cell, as in the constructor, lock() gives null
// and nothing is attached; a later call makes up for it.
void TableViewCell::attachContentView() const {
  auto self = std::const_pointer_cast<View>(weak_from_this().lock());
  if (!self) return;
  if (!contentView_->superview()) {
    contentView_->setFrame(contentRect());
    // Index 0 keeps the content beneath the accessory and the delete button.
    self->insertSubviewAt(contentView_, 0);
  }
  if (accessoryView_ && accessoryView_->superview().get() != this) self->addSubview(accessoryView_);
}

const std::shared_ptr<View>& TableViewCell::contentView() const {
  attachContentView();
  return contentView_;
}

void TableViewCell::willMoveToSuperview(View* newSuperview) {
  View::willMoveToSuperview(newSuperview);
  attachContentView();
}

void TableViewCell::adoptSubviewsIntoContentView() {
  attachContentView();
  const auto children = subviews();  // a copy: the walk moves them
  for (const auto& child : children) {
    // The cell's own parts stay direct children; the content view must not be moved into itself.
    if (child != contentView_ && child != deleteButton_ && child != accessoryView_) contentView_->addSubview(child);
  }
  contentView_->setFrame(contentRect());
}

void TableViewCell::setSelectionStyle(TableViewCellSelectionStyle style) {
  selectionStyle_ = style;
  setNeedsDisplay();
}

void TableViewCell::setSelected(bool selected, bool /*animated*/) {
  if (selected_ == selected) return;
  selected_ = selected;
  setNeedsDisplay();
}

void TableViewCell::setHighlighted(bool highlighted, bool /*animated*/) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  setNeedsDisplay();
  // Runs after the flag is stored, so an override reads the new isHighlighted().
  highlightDidChange();
}

void TableViewCell::setAccessoryType(TableViewCellAccessoryType type) {
  accessoryType_ = type;
  setNeedsLayout();
  layoutIfNeeded();
  setNeedsDisplay();
}

void TableViewCell::setAccessoryView(std::shared_ptr<View> view) {
  if (accessoryView_ == view) return;
  // The old view may have moved to another parent since, and then it is not this cell's to remove.
  if (accessoryView_ && accessoryView_->superview().get() == this) accessoryView_->removeFromSuperview();
  accessoryView_ = std::move(view);
  // Placed now, and kept at the right edge when the table resizes the cell.
  if (accessoryView_) {
    accessoryView_->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleTopMargin |
                                        AutoresizingFlexibleBottomMargin);
  }
  attachContentView();
  setNeedsLayout();
  layoutIfNeeded();
  setNeedsDisplay();
}

Size TableViewCell::accessorySize() const {
  if (accessoryView_) return accessoryView_->frame().size;
  switch (accessoryType_) {
    case TableViewCellAccessoryType::DisclosureIndicator:
      return kChevronSize;
    case TableViewCellAccessoryType::Checkmark:
      return kCheckmarkSize;
    case TableViewCellAccessoryType::None:
      break;
  }
  return {};
}

Rect TableViewCell::accessoryRect() const {
  // With an empty rectangle no mark is drawn, the accessory view keeps its last frame, and
  // contentRect() subtracts just the button.
  if (deleteButton_) return {};
  const Size size = accessorySize();
  if (size.width <= 0 || size.height <= 0) return {};
  const Rect b = bounds();
  // A chevron in a 320 by 44 cell gets x = 320 - 15 - 8 = 297 and y = (44 - 13) / 2 = 15.5;
  // contentRect() then ends the content at 297 - 10 = 287.
  return {b.width() - kAccessoryMargin - size.width, (b.height() - size.height) / 2, size.width, size.height};
}

void TableViewCell::setSeparatorInset(EdgeInsets inset) {
  ownSeparatorInset_ = inset;
  setNeedsDisplay();
}

// Accessory, selection style and the cell's own separator inset are not reset here, so they carry
// over to the next row unless they are set again.
void TableViewCell::prepareForReuse() {
  setSelected(false);
  setHighlighted(false);
  setAlpha(1);
  hideDeleteConfirmation();
}

void TableViewCell::setSeparator(const CellSeparator& separator) {
  if (separator_ == separator) return;
  separator_ = separator;
  setNeedsDisplay();
}

void TableViewCell::showDeleteConfirmation(std::shared_ptr<Button> button) {
  // Takes out an earlier button first, so the cell holds one at most; the parameter keeps `button`
  // alive even if it is that same one.
  hideDeleteConfirmation();
  deleteButton_ = std::move(button);
  addSubview(deleteButton_);
  setNeedsLayout();
  layoutIfNeeded();
}

void TableViewCell::hideDeleteConfirmation() {
  if (!deleteButton_) return;
  deleteButton_->removeFromSuperview();
  deleteButton_.reset();
  setNeedsLayout();
  layoutIfNeeded();
}

Rect TableViewCell::contentRect() const {
  Rect content = bounds();
  if (deleteButton_) content.size.width = std::max(0.0, content.width() - deleteButton_->frame().width());
  const Rect accessory = accessoryRect();
  if (!accessory.isEmpty()) content.size.width = std::max(0.0, accessory.x() - kAccessoryGap);
  return content;
}

void TableViewCell::layoutSubviews() {
  const Rect b = bounds();
  if (deleteButton_) {
    const double w = deleteButton_->frame().width();
    deleteButton_->setFrame({b.width() - w, 0, w, b.height()});
  }
  // The swipe's delete button covers the accessory (it lies above it).
  const Rect accessory = accessoryRect();
  if (accessoryView_ && !accessory.isEmpty()) accessoryView_->setFrame(accessory);
  contentView_->setFrame(contentRect());
}

void TableViewCell::drawAccessoryMark(GraphicsContext& g) const {
  if (accessoryView_) return;
  const Rect r = accessoryRect();
  if (r.isEmpty()) return;
  Path mark;
  // None has an empty rectangle and returned above, which leaves the tick for the else branch.
  if (accessoryType_ == TableViewCellAccessoryType::DisclosureIndicator) {
    mark.moveTo({r.x() + 1, r.y() + 1});
    mark.lineTo({r.maxX() - 1.5, r.midY()});
    mark.lineTo({r.x() + 1, r.maxY() - 1});
    g.strokePath(mark, kChevronColor, 2);
  } else {
    mark.moveTo({r.x() + 1, r.midY()});
    mark.lineTo({r.x() + r.width() * 0.38, r.maxY() - 1.5});
    mark.lineTo({r.maxX() - 1, r.y() + 1});
    g.strokePath(mark, kCheckmarkColor, 2);
  }
}

void TableViewCell::draw(GraphicsContext& g, const Rect& /*dirty*/) {
  const Rect b = bounds();
  // Filled first, so that the mark and the separators lie over the highlight.
  if ((selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None) {
    g.fillRect(b, selectionColor(selectionStyle_));
  }
  drawAccessoryMark(g);
  if (!separator_.color) return;
  const EdgeInsets inset = separator_.bottomFullWidth ? EdgeInsets{} : separatorInset();
  const double width = b.width() - inset.left - inset.right;
  if (width > 0)
    g.fillRect({b.x() + inset.left, b.maxY() - kSeparatorWidth, width, kSeparatorWidth}, *separator_.color);
  if (separator_.topEdge) g.fillRect({b.x(), b.y(), b.width(), kSeparatorWidth}, *separator_.color);
}

}  // namespace platform::ui
