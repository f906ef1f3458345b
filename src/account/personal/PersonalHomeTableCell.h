#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

// A menu row of the personal centre, reused by the settings menu with a layout of its own: an
// icon, a title, a detail text, an arrow, a version text with its update button and new-version
// mark, a red text and a "hot" mark over a white background that turns light grey while the row
// is touched; separator lines drawn in code at the top (first row) and the bottom (last row).
// Main thread only.
class PersonalHomeTableCell : public platform::ui::TableViewCell {
 public:
  // The personal centre's row layout.
  static constexpr char kLayoutName[] = "PersonalHomeTableCell_Ext";
  static constexpr char kIdentifier[] = "cell";
  static constexpr double kRowHeight = 44;
  static constexpr double kLineWidth = 320;
  static constexpr int kTopLineTag = 3001;
  static constexpr int kBottomLineTag = 3002;

  // A row from `layoutName` (the settings menu passes its own); null when it does not load.
  static std::shared_ptr<PersonalHomeTableCell> make(std::string_view layoutName = kLayoutName,
                                                     const std::string& identifier = kIdentifier);
  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void loadCellData(const std::string& title);
  // The icon by its package picture name.
  void loadImageView(const std::string& imageName);
  void showHotImageViewInCellWithEnabled(bool enabled);
  void addCustomSeparateLineFirstCell();
  void addCustomSeparateLine();
  void removeCustomSeparateLine();

  // Who opens the application's store page for the update button (the version check, installed
  // by app/); nothing happens without one.
  using StorePageOpener = std::function<void(const std::string& appId)>;
  static StorePageOpener& storePageOpener();

  std::shared_ptr<platform::ui::Label> titleLab;
  std::shared_ptr<platform::ui::Label> detaiLab;
  std::shared_ptr<platform::ui::ImageView> arrowImgView;
  std::shared_ptr<platform::ui::Label> versionLab;
  std::shared_ptr<platform::ui::Button> updataBtn;
  std::shared_ptr<platform::ui::Label> redLabel;
  std::shared_ptr<platform::ui::ImageView> iconImageView;
  std::shared_ptr<platform::ui::ImageView> hasNewMsgIconImageView;
  std::shared_ptr<platform::ui::View> bgView;
  std::shared_ptr<platform::ui::ImageView> hotImageView;

 protected:
  void highlightDidChange() override;

 private:
  void updateButtonEvent(platform::ui::Control& sender);
  void addLine(int tag, double y);
};
