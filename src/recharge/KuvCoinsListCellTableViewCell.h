/*
 * Defines a table row for one coin product and the interface through which it reports a tap. The
 * owner makes the row, sets a delegate and loads an item; a tap then answers with the item held at
 * that moment.
 */
#pragma once

#include <memory>

#include "dataservice/RechargeItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TableViewCell.h"

class KuvCoinsListCellDelegate {
 public:
  virtual ~KuvCoinsListCellDelegate() = default;
  virtual void clickRechargeBtnWithItem(const RechargeIAPItem& item) = 0;
};

// One product row of the coin list, from the layout file "KuvCoinsListCellTableViewCell" (also
// its reuse identifier): the coins and a price button that orders the product.
class KuvCoinsListCellTableViewCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kIdentifier[] = "KuvCoinsListCellTableViewCell";
  using TableViewCell::TableViewCell;

  static std::shared_ptr<KuvCoinsListCellTableViewCell> make();
  const platform::ui::LayoutBindings& layoutBindings() const;

  // Load before the row is shown: until then currentItem() is a default-constructed item.
  void loadKuvIAPDataListWithItem(const RechargeIAPItem& item);
  void setCellBottomLineState(bool hidden);
  // Only a weak reference is kept, so the row does not keep its delegate alive; someone else must
  // own it.
  void setDelegate(std::weak_ptr<KuvCoinsListCellDelegate> delegate) { delegate_ = std::move(delegate); }
  const RechargeIAPItem& currentItem() const { return currentItem_; }

  std::shared_ptr<platform::ui::Label> kuvCoinsLabel;
  std::shared_ptr<platform::ui::Button> chargeButton;
  std::shared_ptr<platform::ui::View> bottomSepLineView;

 private:
  void clickToRecharge(platform::ui::Control& sender);
  RechargeIAPItem currentItem_;
  std::weak_ptr<KuvCoinsListCellDelegate> delegate_;
};
