/*
 * Draws the red-diamond packages as a column of rows of which one is chosen. A touch on a row runs
 * tap(), which tells the list; the list unmarks the old row, stores the new index and passes the
 * item to its own delegate, and then the row marks itself. The list finds its rows by tag, so tags
 * and indexes must stay in step.
 */
#include "recharge/vip/KuvRedDemondsListView.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui = platform::ui;

namespace {
constexpr double kMarkSize = 20;
// Wide enough for "12个月" in 14 pt (35 pt cut the duration short).
constexpr double kDurationWidth = 52;

std::shared_ptr<ui::Label> rowLabel(double x, double width, const std::string& text, double size, ui::Color color) {
  auto label = std::make_shared<ui::Label>(ui::Rect{x, 0, width, KuvRedDemondsListViewCell::kRowHeight});
  label->setText(text);
  label->setFont(ui::Font::systemFont(size));
  label->setTextColor(color);
  label->setBackgroundColor(ui::Color::clear());
  return label;
}
}  // namespace

// The columns follow each other: the duration starts at 25 and is 52 wide, the price starts at 77
// and is 45 wide, and the description starts at 122. A change of kDurationWidth shifts the last
// two along with it.
std::shared_ptr<KuvRedDemondsListViewCell> KuvRedDemondsListViewCell::initWithFrame(const ui::Rect& frame,
                                                                                    RechargeRedDiamondsItem item,
                                                                                    int32_t index) {
  auto cell = std::make_shared<KuvRedDemondsListViewCell>(std::move(item), index);
  cell->setFrame(frame);
  cell->setBackgroundColor(ui::Color::clear());
  cell->markImgView_ =
      std::make_shared<ui::ImageView>(ui::Rect{0, (frame.height() - kMarkSize) / 2, kMarkSize, kMarkSize});
  cell->addSubview(cell->markImgView_);
  // Read from the cell, because the item parameter has been moved from.
  const auto& it = cell->currentItem_;
  cell->addSubview(rowLabel(25, kDurationWidth, it.duration, 14, ui::Color::rgb255(51, 51, 51)));
  cell->addSubview(rowLabel(25 + kDurationWidth, 45, it.rmb + "元", 14, ui::Color::rgb255(247, 86, 128)));
  cell->addSubview(rowLabel(70 + kDurationWidth, 150, "(" + it.dec + ")", 12, ui::Color::rgb255(83, 83, 83)));
  // Also gives the mark its first picture, so it must follow the creation of markImgView_.
  cell->setSelectState(false);
  return cell;
}

void KuvRedDemondsListViewCell::setSelectState(bool chosen) {
  chosen_ = chosen;
  markImgView_->setImage(ui::Image::named(chosen ? "personal_serverbtn_selected" : "personal_serverbtn_nomal"));
}

// The mark comes after the delegate call on purpose: when the chosen row is tapped again, the list
// first unmarks that same row, and marking it last keeps it chosen.
void KuvRedDemondsListViewCell::tap() {
  if (const auto delegate = delegate_.lock())
    delegate->clickKuvRedDemondsListViewCellWithItem(currentItem_, currentIndex_);
  setSelectState(true);
}

void KuvRedDemondsListViewCell::touchesEnded(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) { tap(); }

std::shared_ptr<KuvRedDemondsListView> KuvRedDemondsListView::initWithCoordinate(
    double x, double y, std::vector<RechargeRedDiamondsItem> list,
    std::weak_ptr<KuvRedDemondsListViewDelegate> target) {
  auto view = std::make_shared<KuvRedDemondsListView>();
  view->listDataArray_ = std::move(list);
  view->delegate_ = std::move(target);
  const double rows = static_cast<double>(view->listDataArray_.size());
  // Three packages make a view 105 pt high; an empty list makes one of height 0 and reports no
  // choice.
  view->setFrame({x, y, kWidth, KuvRedDemondsListViewCell::kRowHeight * rows});
  view->setBackgroundColor(ui::Color::clear());
  for (size_t i = 0; i < view->listDataArray_.size(); ++i) {
    auto cell =
        KuvRedDemondsListViewCell::initWithFrame({0, KuvRedDemondsListViewCell::kRowHeight * static_cast<double>(i),
                                                  kWidth, KuvRedDemondsListViewCell::kRowHeight},
                                                 view->listDataArray_[i], static_cast<int32_t>(i));
    cell->setTag(kRowTagBase + static_cast<int>(i));
    // The row keeps only a weak pointer to the list, so list and rows do not keep each other
    // alive.
    cell->setDelegate(view);
    view->addSubview(cell);
    // True for row 0 only, as the index starts at 0. The delegate is called before the list has
    // been returned, so it must not rely on holding the list yet.
    if (static_cast<int32_t>(i) == view->currrentIndex_) {
      if (const auto delegate = view->delegate_.lock())
        delegate->selectKuvRedDemondsListWithItem(view->listDataArray_[i]);
      cell->setSelectState(true);
    }
  }
  return view;
}

// Null when no row carries the tag, which is why the caller tests the result.
std::shared_ptr<KuvRedDemondsListViewCell> KuvRedDemondsListView::row(int32_t index) {
  return std::dynamic_pointer_cast<KuvRedDemondsListViewCell>(viewWithTag(kRowTagBase + index));
}

void KuvRedDemondsListView::clickKuvRedDemondsListViewCellWithItem(const RechargeRedDiamondsItem& item, int32_t index) {
  if (const auto previous = row(currrentIndex_)) previous->setSelectState(false);
  // Stored before the delegate is told, so currrentIndex() already gives the new row during that
  // call.
  currrentIndex_ = index;
  if (const auto delegate = delegate_.lock()) delegate->selectKuvRedDemondsListWithItem(item);
}
