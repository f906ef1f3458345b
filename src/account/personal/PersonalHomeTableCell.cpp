/*
 * Builds a menu row from a named layout and lets its owner fill it piece by piece through the
 * outlets the layout has bound. Setters skip an outlet that is null, so layouts with different
 * parts can share the class. Separator lines are extra subviews found again by tag, which is how a
 * reused row gets rid of them. The update button hands the application id to an opener shared by
 * all rows.
 */
#include "account/personal/PersonalHomeTableCell.h"

#include "dataservice/NetConfiguration.h"
#include "foundation/KuvSkinManager.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Color kLineColour = ui::Color::rgb255(217, 217, 217);
constexpr ui::Color kPressedColour = ui::Color::rgb255(228, 228, 228);
constexpr ui::Color kRestingColour = ui::Color::rgb255(255, 255, 255);
}  // namespace

std::shared_ptr<PersonalHomeTableCell> PersonalHomeTableCell::make(std::string_view layoutName,
                                                                   const std::string& identifier) {
  auto cell = fromLayout<PersonalHomeTableCell>(layoutName, identifier);
  // The built-in selection look is off because highlightDidChange() does the press feedback by
  // recolouring bgView.
  if (cell) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

PersonalHomeTableCell::StorePageOpener& PersonalHomeTableCell::storePageOpener() {
  // One opener for the whole program, created empty on the first call; returning a reference lets
  // the installer assign to it.
  static StorePageOpener opener;
  return opener;
}

const ui::LayoutBindings& PersonalHomeTableCell::layoutBindings() {
  using C = PersonalHomeTableCell;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("titleLab", &C::titleLab)
                                              .outlet("detaiLab", &C::detaiLab)
                                              .outlet("arrowImgView", &C::arrowImgView)
                                              .outlet("versionLab", &C::versionLab)
                                              .outlet("updataBtn", &C::updataBtn)
                                              .outlet("redLabel", &C::redLabel)
                                              .outlet("iconImageView", &C::iconImageView)
                                              .outlet("hasNewMsgIconImageView", &C::hasNewMsgIconImageView)
                                              .outlet("bgView", &C::bgView)
                                              .outlet("hotImageView", &C::hotImageView)
                                              .action("updateButtonEvent:", &C::updateButtonEvent);
  return table;
}

void PersonalHomeTableCell::loadCellData(const std::string& title) {
  if (titleLab) titleLab->setText(title);
}

void PersonalHomeTableCell::loadImageView(const std::string& imageName) {
  if (iconImageView) iconImageView->setImage(KuvSkinManager::sharedManager().imageNamed(imageName));
}

void PersonalHomeTableCell::showHotImageViewInCellWithEnabled(bool enabled) {
  if (hotImageView) hotImageView->setHidden(!enabled);
}

void PersonalHomeTableCell::addLine(int tag, double y) {
  auto line = std::make_shared<ui::View>(ui::Rect{0, y, kLineWidth, 1});
  line->setBackgroundColor(kLineColour);
  // The tag is the only handle on the line, since no member keeps it; removeCustomSeparateLine()
  // searches by it.
  line->setTag(tag);
  contentView()->addSubview(line);
}

void PersonalHomeTableCell::addCustomSeparateLineFirstCell() { addLine(kTopLineTag, 0); }

// The line is 1 high, so y = 44 - 1 = 43 puts it on the last point inside the row.
void PersonalHomeTableCell::addCustomSeparateLine() { addLine(kBottomLineTag, kRowHeight - 1); }

void PersonalHomeTableCell::removeCustomSeparateLine() {
  // Each add call makes a new view, so one tag may occur several times; the inner loop removes
  // matches until the lookup finds none.
  for (const int tag : {kTopLineTag, kBottomLineTag}) {
    while (auto line = contentView()->viewWithTag(tag)) line->removeFromSuperview();
  }
}

void PersonalHomeTableCell::highlightDidChange() {
  if (bgView) bgView->setBackgroundColor(isHighlighted() ? kPressedColour : kRestingColour);
}

void PersonalHomeTableCell::updateButtonEvent(ui::Control& /*sender*/) {
  // An empty std::function tests false, and calling it would throw, hence the check before the
  // call.
  if (storePageOpener()) storePageOpener()(NetConfiguration::sharedNetConfig().versionCheck().appID);
}
