/*
 * Fills one coin row and passes its button taps on. Loading keeps a copy of the item beside the
 * texts it produces, and a tap hands that copy to the delegate, so a reused row reports the
 * product it was last loaded with.
 */
#include "recharge/KuvCoinsListCellTableViewCell.h"

#include "recharge/RechargeIAPViewModel.h"

std::shared_ptr<KuvCoinsListCellTableViewCell> KuvCoinsListCellTableViewCell::make() {
  return fromLayout<KuvCoinsListCellTableViewCell>(kIdentifier, kIdentifier);
}

const platform::ui::LayoutBindings& KuvCoinsListCellTableViewCell::layoutBindings() const {
  // Built on the first call and shared by all rows: it names members of the class, not of one
  // object.
  static const platform::ui::LayoutBindings table =
      platform::ui::LayoutBindings::of<KuvCoinsListCellTableViewCell>()
          .outlet("kuvCoinsLabel", &KuvCoinsListCellTableViewCell::kuvCoinsLabel)
          .outlet("chargeButton", &KuvCoinsListCellTableViewCell::chargeButton)
          .outlet("bottomSepLineView", &KuvCoinsListCellTableViewCell::bottomSepLineView)
          .action("clickToRecharge:", &KuvCoinsListCellTableViewCell::clickToRecharge);
  return table;
}

void KuvCoinsListCellTableViewCell::loadKuvIAPDataListWithItem(const RechargeIAPItem& item) {
  currentItem_ = item;
  if (kuvCoinsLabel) kuvCoinsLabel->setText(RechargeIAPViewModel::coinsText(item));
  if (chargeButton) chargeButton->setTitle(RechargeIAPViewModel::priceText(item), platform::ui::ControlStateNormal);
}

void KuvCoinsListCellTableViewCell::setCellBottomLineState(bool hidden) {
  if (bottomSepLineView) bottomSepLineView->setHidden(hidden);
}

void KuvCoinsListCellTableViewCell::clickToRecharge(platform::ui::Control& /*sender*/) {
  // The delegate is held weakly, so a tap after its owner is gone does nothing.
  if (const auto delegate = delegate_.lock()) delegate->clickRechargeBtnWithItem(currentItem_);
}
