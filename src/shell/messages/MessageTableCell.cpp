#include "shell/messages/MessageTableCell.h"

#include "foundation/KuvSkinManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/AsyncImageView.h"
#include "shell/messages/MessageTipView.h"
#include "shell/messages/NoticeRules.h"

namespace ui = platform::ui;

namespace {
constexpr double kCategoryRowRowWidth = 320;
constexpr ui::Color kCategoryRowLineColour = ui::Color::rgb255(216, 213, 213);
constexpr double kCategoryRowIconCornerRadius = 9;

void addLine(ui::View& cell, double y) {
  auto line = std::make_shared<ui::View>(ui::Rect{0, y, kCategoryRowRowWidth, 1});
  line->setBackgroundColor(kCategoryRowLineColour);
  cell.addSubview(line);
}
}  // namespace

std::shared_ptr<MessageTableCell> MessageTableCell::make(const std::string& reuseIdentifier) {
  MessageTipView::registerKind();
  auto cell = ui::TableViewCell::fromLayout<MessageTableCell>(kLayoutName, reuseIdentifier);
  if (!cell) return nullptr;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  if (cell->messageIconImg_) {
    cell->messageIconImg_->setCornerRadius(kCategoryRowIconCornerRadius);
    cell->messageIconImg_->setClipsToBounds(true);
  }
  return cell;
}

const ui::LayoutBindings& MessageTableCell::layoutBindings() {
  using C = MessageTableCell;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("messageIconImg", &C::messageIconImg_)
                                              .outlet("titleLabel", &C::titleLabel_)
                                              .outlet("contentLabel", &C::contentLabel_)
                                              .outlet("timeLabel", &C::timeLabel_)
                                              .outlet("holderImageView", &C::holderImageView_)
                                              .outlet("noticeMarkView", &C::noticeMarkView_)
                                              .outlet("bgView", &C::bgView_);
  return table;
}

void MessageTableCell::loadCellDataWithItem(const MessageItem& item, std::chrono::system_clock::time_point now) {
  currentMessageItem_ = item;
  const bool mic = item.messageType == NoticeRules::kMicCategory;
  if (titleLabel_) titleLabel_->setText(item.messageName);
  if (contentLabel_) {
    contentLabel_->setText(item.messageContent.empty() ? NoticeRules::emptyContentText(item.messageType)
                                                       : item.messageContent);
  }
  if (holderImageView_) {
    holderImageView_->setImage(
        KuvSkinManager::sharedManager().imageNamed(mic ? "message_noticeMacMark.png" : "message_noticeSystem.png"));
  }
  if (timeLabel_) timeLabel_->setText(NoticeRules::timeText(item.messageTimestamp, now));
  if (messageIconImg_) messageIconImg_->loadImageByImageViewWithUrl(item.messageIconUrl, true, true);
  if (noticeMarkView_) noticeMarkView_->setTipNum(item.messageNum);
}

void MessageTableCell::cleanNoticeMark() {
  if (noticeMarkView_) noticeMarkView_->setTipNum(std::nullopt);
}

void MessageTableCell::addCustomSeparateLineInfirstCell() { addLine(*contentView(), 0); }

void MessageTableCell::addCustomSeparateLine() { addLine(*contentView(), kRowHeight - 1); }
