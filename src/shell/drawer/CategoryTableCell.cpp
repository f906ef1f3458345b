/*
 * Draws one category row and its selected or normal look. make builds the cell from its layout;
 * the table's owner then fills it with loadCellDataWithItem and sets the icon separately with
 * configCellIconImage. A change of selection needs both applySelected and configCellIconImage, as
 * the first does not touch the icon. Outlets are tested before use, so a layout without one just
 * leaves that part out.
 */
#include "shell/drawer/CategoryTableCell.h"

#include "foundation/KuvSkinManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutLoader.h"

namespace ui = platform::ui;

namespace {

// Colour parts run from 0 to 1, hence the division: 229 / 255 is about 0.9.
const ui::Color kSelectedTitle{229 / 255.0, 118 / 255.0, 167 / 255.0, 1};
const ui::Color kTitle{254 / 255.0, 254 / 255.0, 254 / 255.0, 1};

// Builds the skin's file name from the id: "8" highlighted gives
// "index_category_list_8_highlight.png".
ui::ImageRef categoryIcon(const std::string& iconId, bool highlighted) {
  return KuvSkinManager::sharedManager().imageNamed("index_category_list_" + iconId +
                                                    (highlighted ? "_highlight.png" : "_normal.png"));
}

}  // namespace

std::shared_ptr<CategoryTableCell> CategoryTableCell::make(const std::string& reuseIdentifier) {
  auto cell = ui::TableViewCell::fromLayout<CategoryTableCell>(kLayoutName, reuseIdentifier);
  // The built-in selection look is turned off because applySelected draws its own.
  if (cell) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

const ui::LayoutBindings& CategoryTableCell::layoutBindings() {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<CategoryTableCell>()
                                              .outlet("titleLabel", &CategoryTableCell::titleLabel_)
                                              .outlet("onlineinfoLabel", &CategoryTableCell::onlineinfoLabel_)
                                              .outlet("bgView", &CategoryTableCell::bgView_)
                                              .outlet("bgImageView", &CategoryTableCell::bgImageView_)
                                              .outlet("categoryImageView", &CategoryTableCell::categoryImageView_);
  return table;
}

void CategoryTableCell::loadCellDataWithItem(const CategoryItem& item, bool selected) {
  applySelected(selected);
  currentCategoryItem_ = item;
  if (titleLabel_) titleLabel_->setText(item.categoryName);
  // "0" online says nothing worth showing.
  if (onlineinfoLabel_) onlineinfoLabel_->setText(item.categoryOnlineInfo == "0" ? "" : item.categoryOnlineInfo);
}

void CategoryTableCell::configCellIconImage(const std::string& iconId, bool highlighted) {
  if (!categoryImageView_) return;
  auto image = categoryIcon(iconId, highlighted);
  // The fallback keeps the same highlight state, so a row without its own icon still shows whether
  // it is selected.
  if (!image) image = categoryIcon("8", highlighted);
  categoryImageView_->setImage(image);
}

void CategoryTableCell::applySelected(bool selected) {
  if (bgImageView_) {
    // The null image matters for reused cells: it removes the background left by a row that was
    // selected.
    bgImageView_->setImage(selected ? KuvSkinManager::sharedManager().imageNamed("index_catogory_cell_selected.png")
                                    : nullptr);
  }
  if (titleLabel_) titleLabel_->setTextColor(selected ? kSelectedTitle : kTitle);
}

// Read from the image itself, so it stays false when the skin has no selected background to give.
bool CategoryTableCell::showsSelectedBackground() const { return bgImageView_ && bgImageView_->image(); }
