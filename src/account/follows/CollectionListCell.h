#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
class View;
}  // namespace platform::ui
class AsyncImageView;
class QVRoomItem;
class UserItem;

// One row of the follows lists: a followed anchor (picture, nickname, "ID: <id>", and the live
// mark while the anchor is on a microphone) or a collected room (picture, name, "ID: <id>").
// Layout "CollectionListCell". Main thread only.
class CollectionListCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "CollectionListCell";
  static constexpr char kReuseIdentifier[] = "CollectionListCell";
  static constexpr double kRowHeight = 96;
  // The room id of an anchor on no microphone.
  static constexpr char kNotOnMic[] = "0";

  static std::shared_ptr<CollectionListCell> make();
  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void loadCellBaseDataWithUserItem(const UserItem& user);
  void loadCellBaseDataWithRoomItem(const QVRoomItem& room);
  // A line across the bottom (the list's last row).
  void addCustomSeparateLine();
  // The live mark turns through the "Index_liveGif" pictures.
  void displayUserOnlineMark();

  std::string titleText() const;
  std::string idText() const;
  bool showsOnlineMark() const;
  bool hasBottomLine() const { return bottomLine_ != nullptr; }
  const std::shared_ptr<AsyncImageView>& iconImageView() const { return iconImageView_; }

  void prepareForReuse() override;

 private:
  std::shared_ptr<platform::ui::ImageView> bgImageView_;
  std::shared_ptr<AsyncImageView> iconImageView_;
  std::shared_ptr<platform::ui::ImageView> onlineMark_;
  std::shared_ptr<platform::ui::Label> titleView_;
  std::shared_ptr<platform::ui::Label> idLabel_;
  std::shared_ptr<platform::ui::View> bottomLine_;
};
