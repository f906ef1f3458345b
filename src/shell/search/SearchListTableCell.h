#pragma once

#include <memory>
#include <string>

#include "dataservice/QVRoomItem.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class Label;
}
class QVAttributedLabel;

// One search result: the room's name and "ID:<id>" with the keyword's first occurrence coloured
// (ASCII letters matched without case), and the room's audience. Layout "SearchListTableCell".
// Main thread only.
class SearchListTableCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "SearchListTableCell";
  static constexpr double kRowHeight = 96;
  static constexpr int kNameTag = 10001;
  static constexpr int kIdTag = 10002;
  static std::shared_ptr<SearchListTableCell> make(const std::string& reuseIdentifier);

  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void loadCellDataWithItem(const QVRoomItem& room, const std::string& keyword);
  // A 1-pt line along the row's bottom.
  void addCustomSeparateLine();

  const QVRoomItem& currentQVRoomItem() const { return currentQVRoomItem_; }
  std::shared_ptr<QVAttributedLabel> nameLabel();
  std::shared_ptr<QVAttributedLabel> idLabel();
  const std::shared_ptr<platform::ui::Label>& onlineInfoLabel() const { return onlineInfoLabel_; }

 private:
  void cleanContent();

  QVRoomItem currentQVRoomItem_;
  std::shared_ptr<platform::ui::Label> onlineInfoLabel_;
  std::shared_ptr<platform::ui::View> bgView_;
};
