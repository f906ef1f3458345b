#pragma once

#include <memory>
#include <optional>
#include <string>

#include "dataservice/CategoryItem.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui

// One row of the category drawer: the category's icon, name and online count, and the selected
// background. Layout "CategoryTableCell". Main thread only.
class CategoryTableCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "CategoryTableCell";
  static std::shared_ptr<CategoryTableCell> make(const std::string& reuseIdentifier);

  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void loadCellDataWithItem(const CategoryItem& item, bool selected);
  // The category's icon, highlighted or normal; the icon of category 8 when it has none.
  void configCellIconImage(const std::string& iconId, bool highlighted);
  // The selected look on or off: the background and the title's colour.
  void applySelected(bool selected);

  const std::optional<CategoryItem>& currentCategoryItem() const { return currentCategoryItem_; }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ui::Label>& onlineinfoLabel() const { return onlineinfoLabel_; }
  const std::shared_ptr<platform::ui::ImageView>& categoryImageView() const { return categoryImageView_; }
  bool showsSelectedBackground() const;

 private:
  std::optional<CategoryItem> currentCategoryItem_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Label> onlineinfoLabel_;
  std::shared_ptr<platform::ui::View> bgView_;
  std::shared_ptr<platform::ui::ImageView> bgImageView_;
  std::shared_ptr<platform::ui::ImageView> categoryImageView_;
};
