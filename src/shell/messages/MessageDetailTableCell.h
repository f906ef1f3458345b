/*
 * A reusable table row for a single notice, which keeps a copy of the notice it shows. A cell
 * comes from make, which may return null, and is then filled by loadCellDataWithItem, again at
 * each reuse.
 */
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "dataservice/MessageDetailItem.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui
class AsyncImageView;

// One notice: its picture, text and time, laid out for the row height of its text (63 pt for
// one line, 81 pt otherwise). Layout "MessageDetailTableCell_Ext". Main thread only.
class MessageDetailTableCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "MessageDetailTableCell_Ext";
  // Used both to create the cell and to dequeue it; if the two differed, rows would not be reused.
  // It is not the layout's name.
  static constexpr char kReuseIdentifier[] = "MessageDetailTableCell";
  static std::shared_ptr<MessageDetailTableCell> make();

  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  // The default time is read anew at each call, so it is the moment of loading; the shown time
  // text is not updated until the next load.
  void loadCellDataWithItem(const MessageDetailItem& item,
                            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
  void cutCornerSharp();

  // Refers to the cell's own copy, which the next load overwrites.
  const MessageDetailItem& currentMessageDetailItem() const { return currentMessageDetailItem_; }
  const std::shared_ptr<platform::ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }

 private:
  MessageDetailItem currentMessageDetailItem_;
  std::shared_ptr<platform::ui::ImageView> iconImgView_;
  std::shared_ptr<AsyncImageView> noticeIconImgView_;
  std::shared_ptr<platform::ui::Label> timeLabel_;
  std::shared_ptr<platform::ui::Label> contentLabel_;
  std::shared_ptr<platform::ui::View> bottomLine_;
  std::shared_ptr<platform::ui::ImageView> arrowImage_;
};
