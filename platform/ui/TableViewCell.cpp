#include "platform/ui/TableViewCell.h"

#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

namespace {
// The highlight of a touched or selected row, by selection style.
Color selectionColor(TableViewCellSelectionStyle style) {
  return style == TableViewCellSelectionStyle::Gray ? Color{0.85, 0.85, 0.85, 1} : Color{0.0, 0.45, 0.95, 1};
}
}  // namespace

TableViewCell::TableViewCell(std::string reuseIdentifier)
    : View(Rect{0, 0, 320, kDefaultHeight}), reuseIdentifier_(std::move(reuseIdentifier)) {
  setBackgroundColor(Color::white());
  contentView_ = std::make_shared<TableViewCellContentView>(bounds());
  contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

void TableViewCell::attachContentView() const {
  if (contentView_->superview()) return;
  auto self = std::const_pointer_cast<View>(weak_from_this().lock());
  if (!self) return;
  contentView_->setFrame(bounds());
  self->insertSubviewAt(contentView_, 0);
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
    if (child != contentView_ && child != deleteButton_) contentView_->addSubview(child);
  }
  contentView_->setFrame(bounds());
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
}

void TableViewCell::prepareForReuse() {
  setSelected(false);
  setHighlighted(false);
  setAlpha(1);
  hideDeleteConfirmation();
}

void TableViewCell::setSeparatorColor(std::optional<Color> color) {
  separatorColor_ = color;
  setNeedsDisplay();
}

void TableViewCell::showDeleteConfirmation(std::shared_ptr<Button> button) {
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

void TableViewCell::layoutSubviews() {
  Rect content = bounds();
  if (deleteButton_) {
    const double w = deleteButton_->frame().width();
    deleteButton_->setFrame({content.width() - w, 0, w, content.height()});
    content.size.width -= w;
  }
  contentView_->setFrame(content);
}

void TableViewCell::draw(GraphicsContext& g, const Rect& /*dirty*/) {
  const Rect b = bounds();
  if ((selected_ || highlighted_) && selectionStyle_ != TableViewCellSelectionStyle::None) {
    g.fillRect(b, selectionColor(selectionStyle_));
  }
  if (separatorColor_) g.fillRect({b.x() + 15, b.maxY() - 0.5, b.width() - 15, 0.5}, *separatorColor_);
}

}  // namespace platform::ui
