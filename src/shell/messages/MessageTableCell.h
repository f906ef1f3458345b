#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "dataservice/MessageItem.h"
#include "platform/ui/TableViewCell.h"

namespace platform::ui {
class ImageView;
class Label;
}  // namespace platform::ui
class AsyncImageView;
class MessageTipView;

// One notice category on the notices screen: its picture, name, newest text (or a placeholder
// by category), time and unread mark. Layout "MessageTableCell". Main thread only.
class MessageTableCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "MessageTableCell";
  static constexpr double kRowHeight = 85;
  static std::shared_ptr<MessageTableCell> make(const std::string& reuseIdentifier);

  using TableViewCell::TableViewCell;
  static const platform::ui::LayoutBindings& layoutBindings();

  void loadCellDataWithItem(const MessageItem& item,
                            std::chrono::system_clock::time_point now = std::chrono::system_clock::now());
  // Hides the unread mark.
  void cleanNoticeMark();
  // Separator lines: along the top of the first row, along the bottom of the last.
  void addCustomSeparateLineInfirstCell();
  void addCustomSeparateLine();

  const MessageItem& currentMessageItem() const { return currentMessageItem_; }
  const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ui::Label>& contentLabel() const { return contentLabel_; }
  const std::shared_ptr<platform::ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<MessageTipView>& noticeMarkView() const { return noticeMarkView_; }
  const std::shared_ptr<platform::ui::ImageView>& holderImageView() const { return holderImageView_; }

 private:
  MessageItem currentMessageItem_;
  std::shared_ptr<AsyncImageView> messageIconImg_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Label> contentLabel_;
  std::shared_ptr<platform::ui::Label> timeLabel_;
  std::shared_ptr<platform::ui::ImageView> holderImageView_;
  std::shared_ptr<MessageTipView> noticeMarkView_;
  std::shared_ptr<platform::ui::View> bgView_;
};
