/*
 * Builds and fills one reusable table row that has two faces: a winner's entry and the forecast of
 * seats left. Both faces live in the same layout, and each fill method sets the hidden state of
 * the other face's parts as well as its own, so a recycled row looks right whichever method filled
 * it last. Outlets are tested for null, so a part the layout lacks is simply left out.
 */
#include "activities/lottery/DrawForPrizeTableViewCell.h"

#include <string>

#include "foundation/KuvSkinManager.h"

namespace ui = platform::ui;

std::shared_ptr<DrawForPrizeTableViewCell> DrawForPrizeTableViewCell::make() {
  auto cell = fromLayout<DrawForPrizeTableViewCell>(kLayoutName, kIdentifier);
  // A null cell is passed on to the caller; the list page then puts a plain cell in its place.
  if (cell) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

const ui::LayoutBindings& DrawForPrizeTableViewCell::layoutBindings() {
  using C = DrawForPrizeTableViewCell;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("redDiamondImg", &C::redDiamondImg)
                                              .outlet("userNameLabel", &C::userNameLabel)
                                              .outlet("coinImg", &C::coinImg)
                                              .outlet("messageLabel", &C::messageLabel)
                                              .outlet("msgHeaderLabel", &C::msgHeaderLabel)
                                              .outlet("forecastLabel", &C::forecastLabel);
  return table;
}

// A reused row shows every part of an entry again before hiding what its type leaves out.
void DrawForPrizeTableViewCell::showMessageWithItem(const LuckyStarItem& item, int32_t type) {
  for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{redDiamondImg, userNameLabel, coinImg,
                                                                           messageLabel, msgHeaderLabel}) {
    if (part) part->setHidden(false);
  }
  if (forecastLabel) forecastLabel->setHidden(true);
  // Has to follow the loop above, which has just shown the coin picture again.
  if (type == kWithoutCoin && coinImg) coinImg->setHidden(true);
  if (userNameLabel) userNameLabel->setText(item.kuvkuv_name);
  if (messageLabel) messageLabel->setText(item.name);
  if (redDiamondImg) {
    redDiamondImg->setImage(KuvSkinManager::sharedManager().imageNamed("prize_red_diamond" + item.red_diamond_level));
  }
}

void DrawForPrizeTableViewCell::setForecastNumberOfLuckyStar(int64_t seatsLeft) {
  for (const auto& part : std::initializer_list<std::shared_ptr<ui::View>>{redDiamondImg, userNameLabel, coinImg,
                                                                           messageLabel, msgHeaderLabel}) {
    if (part) part->setHidden(true);
  }
  // Without this label the row stays blank, since the parts of an entry are hidden by now.
  if (!forecastLabel) return;
  forecastLabel->setHidden(false);
  forecastLabel->setText("(未送出-幸运之星尚余" + std::to_string(seatsLeft) + "席)");
}
