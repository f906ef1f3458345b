#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class Button;
class ImageView;
class Label;
}  // namespace platform::ui

// A menu row of the settings: its title, an arrow, and on the update row either the update
// button or the version; the first row of a section draws a line along its top, the last one
// along its bottom. Built in code, 44 pt high. Main thread only.
class SettingsRowCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "cell";
  static constexpr double kHeight = 44;

  static std::shared_ptr<SettingsRowCell> make();
  explicit SettingsRowCell(std::string reuseIdentifier);

  void loadCellData(const std::string& title);
  void addCustomSeparateLineFirstCell();
  void addCustomSeparateLine();
  void removeCustomSeparateLine();
  // What the update button does (the screen's store page).
  void setUpdateAction(std::function<void()> action) { updateAction_ = std::move(action); }

  const std::shared_ptr<platform::ui::Label>& titleLab() const { return titleLab_; }
  const std::shared_ptr<platform::ui::Label>& detaiLab() const { return detaiLab_; }
  const std::shared_ptr<platform::ui::Label>& redLabel() const { return redLabel_; }
  const std::shared_ptr<platform::ui::Label>& versionLab() const { return versionLab_; }
  const std::shared_ptr<platform::ui::ImageView>& arrowImgView() const { return arrowImgView_; }
  const std::shared_ptr<platform::ui::Button>& updataBtn() const { return updataBtn_; }
  bool hasTopLine() const { return topLine_ != nullptr; }
  bool hasBottomLine() const { return bottomLine_ != nullptr; }

 private:
  void build();

  std::shared_ptr<platform::ui::Label> titleLab_;
  std::shared_ptr<platform::ui::Label> detaiLab_;
  std::shared_ptr<platform::ui::Label> redLabel_;
  std::shared_ptr<platform::ui::Label> versionLab_;
  std::shared_ptr<platform::ui::ImageView> arrowImgView_;
  std::shared_ptr<platform::ui::Button> updataBtn_;
  std::shared_ptr<platform::ui::View> topLine_;
  std::shared_ptr<platform::ui::View> bottomLine_;
  std::function<void()> updateAction_;
};
