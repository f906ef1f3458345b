#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class Label;
}

// A row of the push settings: a white panel inset 10 pt with a thin grey border, the title, and
// an optional second title on its right. Built in code; selecting it shows nothing.
// Main thread only.
class PushNotificationsSettingTableCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kReuseIdentifier[] = "cell";
  static constexpr double kHeight = 44;

  static std::shared_ptr<PushNotificationsSettingTableCell> make();
  explicit PushNotificationsSettingTableCell(std::string reuseIdentifier);

  void setTableCellTitle(const std::string& title);
  void setTableCellTitle(const std::string& title, const std::string& secondTitle);
  void hiddenSecondTitle(bool hidden);

  const std::shared_ptr<platform::ui::View>& bgView();
  const std::shared_ptr<platform::ui::Label>& labelTitle();
  const std::shared_ptr<platform::ui::Label>& labelSecond();
  // Whether the second title is in the panel and not hidden.
  bool showsSecondTitle() const;

 private:
  std::shared_ptr<platform::ui::View> bgView_;
  std::shared_ptr<platform::ui::Label> labelTitle_;
  std::shared_ptr<platform::ui::Label> labelSecond_;
};
