#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "dataservice/QVRoomItem.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class Label;
}
class AsyncImageView;

// One visited room: its picture (rounded), name, "ID:<id>" and how long ago it was visited.
// Layout "HistoryVisiterTableCell". Main thread only.
class HistoryVisiterTableCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "HistoryVisiterTableCell";
  // A stored picture older than this is fetched again.
  static constexpr double kPictureExpirySeconds = 7200;
  static std::shared_ptr<HistoryVisiterTableCell> make(const std::string& reuseIdentifier);

  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void loadCellDataWithItem(const QVRoomItem& room,
                            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

  const QVRoomItem& currentQVRoomItem() const { return currentQVRoomItem_; }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ui::Label>& roomIdLabel() const { return roomIdLabel_; }
  const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }

 private:
  QVRoomItem currentQVRoomItem_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Label> roomIdLabel_;
  std::shared_ptr<platform::ui::Label> timeLabel_;
  std::shared_ptr<AsyncImageView> roomIconView_;
  std::shared_ptr<platform::ui::View> bgView_;
};
