/*
 * Builds a table row from a bordered box holding a title and, on demand, a grey second title at
 * the right. The getters create each view on first use and return the same one afterwards; the
 * labels take their height from bgView(), which therefore exists before them. make() attaches the
 * box and the title, while the second title is attached by the two-argument setTableCellTitle.
 */
#include "account/settings/PushNotificationsSettingTableCell.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace ui = platform::ui;

namespace {
constexpr double kPushCellInset = 10;
constexpr double kPushCellSecondTitleWidth = 56;
// Measured to the label's left edge: 66 less the width of 56 leaves 10 to the box's right border.
constexpr double kPushCellSecondTitleFromRight = 66;
constexpr double kPushCellBorderWidth = 0.5;
double screenWidth() { return ui::Screen::main().bounds().width(); }
}  // namespace

std::shared_ptr<PushNotificationsSettingTableCell> PushNotificationsSettingTableCell::make() {
  auto cell = std::make_shared<PushNotificationsSettingTableCell>(kReuseIdentifier);
  cell->contentView()->addSubview(cell->bgView());
  cell->bgView()->addSubview(cell->labelTitle());
  return cell;
}

PushNotificationsSettingTableCell::PushNotificationsSettingTableCell(std::string reuseIdentifier)
    : TableViewCell(std::move(reuseIdentifier)) {
  setFrame({0, 0, screenWidth(), kHeight});
  setBackgroundColor(ui::Color::clear());
  setSelectionStyle(ui::TableViewCellSelectionStyle::None);
}

const std::shared_ptr<ui::View>& PushNotificationsSettingTableCell::bgView() {
  if (!bgView_) {
    // On a screen 320 wide the box starts at 10 and is 300 wide. The width is read once, when the
    // box is created.
    bgView_ = std::make_shared<ui::View>(ui::Rect{kPushCellInset, 0, screenWidth() - 2 * kPushCellInset, kHeight});
    bgView_->setBorderWidth(kPushCellBorderWidth);
    bgView_->setBorderColor(ui::Color::rgb255(200, 200, 200));
    bgView_->setBackgroundColor(ui::Color::white());
  }
  return bgView_;
}

const std::shared_ptr<ui::Label>& PushNotificationsSettingTableCell::labelTitle() {
  if (!labelTitle_) {
    labelTitle_ =
        std::make_shared<ui::Label>(ui::Rect{kPushCellInset, 0, screenWidth() / 2, bgView()->bounds().height()});
    labelTitle_->setBackgroundColor(ui::Color::white());
    labelTitle_->setFont(ui::Font::systemFont(15));
  }
  return labelTitle_;
}

const std::shared_ptr<ui::Label>& PushNotificationsSettingTableCell::labelSecond() {
  if (!labelSecond_) {
    const double width = bgView()->bounds().width();
    // In a box 300 wide the label runs from 234 to 290.
    labelSecond_ = std::make_shared<ui::Label>(
        ui::Rect{width - kPushCellSecondTitleFromRight, 0, kPushCellSecondTitleWidth, bgView()->bounds().height()});
    labelSecond_->setTextColor(ui::Color::rgb255(153, 153, 153));
    labelSecond_->setBackgroundColor(ui::Color::white());
    labelSecond_->setFont(ui::Font::systemFont(14));
  }
  return labelSecond_;
}

void PushNotificationsSettingTableCell::setTableCellTitle(const std::string& title) { labelTitle()->setText(title); }

void PushNotificationsSettingTableCell::setTableCellTitle(const std::string& title, const std::string& secondTitle) {
  setTableCellTitle(title);
  labelSecond()->setText(secondTitle);
  // Attached on first use; later calls find a superview and just change the text.
  if (!labelSecond_->superview()) bgView()->addSubview(labelSecond_);
}

// May create the label without attaching it, so unhiding alone doesn't make showsSecondTitle()
// true.
void PushNotificationsSettingTableCell::hiddenSecondTitle(bool hidden) { labelSecond()->setHidden(hidden); }

bool PushNotificationsSettingTableCell::showsSecondTitle() const {
  // Reads the member, not the getter, so asking doesn't create the label.
  return labelSecond_ && labelSecond_->superview() && !labelSecond_->isHidden();
}
