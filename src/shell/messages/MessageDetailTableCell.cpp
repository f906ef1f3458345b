/*
 * Builds and fills one notice row. The make function loads the cell from its layout, clears its
 * backgrounds and rounds the picture; loadCellDataWithItem then runs each time the row is given a
 * notice, new or reused. The row height comes from the notice text through NoticeRules, and the
 * text, time, bottom line, arrow and content view are placed from that one height, so they stay in
 * step with each other.
 */
#include "shell/messages/MessageDetailTableCell.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/AsyncImageView.h"
#include "shell/messages/NoticeRules.h"

namespace ui = platform::ui;

namespace {
constexpr double kNoticeRowIconCornerRadius = 8;
constexpr double kNoticeRowOneLineTextHeight = 18;
constexpr double kNoticeRowTwoLinesTextHeight = 38;
constexpr double kNoticeRowTimeFromBottom = 21;
}  // namespace

// Returns null when the layout gives no cell, so the caller needs a fallback. The corners are cut
// last because the picture view exists only once the layout is loaded.
std::shared_ptr<MessageDetailTableCell> MessageDetailTableCell::make() {
  auto cell = ui::TableViewCell::fromLayout<MessageDetailTableCell>(kLayoutName, kReuseIdentifier);
  if (!cell) return nullptr;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  // The screen's time line shows through the rows.
  cell->setBackgroundColor(ui::Color::clear());
  cell->contentView()->setBackgroundColor(ui::Color::clear());
  cell->cutCornerSharp();
  return cell;
}

// The table is built on the first call and shared by all cells; it holds member pointers, not
// views of a particular cell.
const ui::LayoutBindings& MessageDetailTableCell::layoutBindings() {
  using C = MessageDetailTableCell;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("iconImgView", &C::iconImgView_)
                                              .outlet("noticeIconImgView", &C::noticeIconImgView_)
                                              .outlet("timeLabel", &C::timeLabel_)
                                              .outlet("contentLabel", &C::contentLabel_)
                                              .outlet("bottomLine", &C::bottomLine_)
                                              .outlet("arrowImage", &C::arrowImage_);
  return table;
}

void MessageDetailTableCell::cutCornerSharp() {
  if (!noticeIconImgView_) return;
  noticeIconImgView_->setCornerRadius(kNoticeRowIconCornerRadius);
  // The radius shapes the view, and clipping cuts the picture to that shape.
  noticeIconImgView_->setClipsToBounds(true);
}

void MessageDetailTableCell::loadCellDataWithItem(const MessageDetailItem& item,
                                                  std::chrono::system_clock::time_point now) {
  // The cell keeps its own copy, so it doesn't depend on the list the notice came from.
  currentMessageDetailItem_ = item;
  if (contentLabel_) contentLabel_->setText(item.messageContent);
  if (timeLabel_) timeLabel_->setText(NoticeRules::timeText(item.messageTime, now));
  if (noticeIconImgView_) noticeIconImgView_->loadImageByImageViewWithUrl(item.messageIconUrl, true, true);

  const double rowHeight = NoticeRules::detailRowHeight(item.messageContent);
  // The comparison is exact: any height other than the one-line constant is laid out as two lines,
  // with a text height of 38 instead of 18.
  const bool oneLine = rowHeight == NoticeRules::kOneLineRowHeight;
  if (contentLabel_) {
    auto frame = contentLabel_->frame();
    frame.size.width = NoticeRules::kDetailTextWidth;
    frame.size.height = oneLine ? kNoticeRowOneLineTextHeight : kNoticeRowTwoLinesTextHeight;
    contentLabel_->setFrame(frame);
  }
  if (timeLabel_) {
    // Under the text, whatever its lines.
    auto frame = timeLabel_->frame();
    // For a 63 pt row the time starts at 42, for an 81 pt row at 60.
    frame.origin.y = rowHeight - kNoticeRowTimeFromBottom;
    timeLabel_->setFrame(frame);
  }
  if (bottomLine_) {
    auto frame = bottomLine_->frame();
    frame.origin.y = rowHeight - 1;
    frame.size.height = 1;
    bottomLine_->setFrame(frame);
  }
  if (arrowImage_) {
    auto frame = arrowImage_->frame();
    // Centres the arrow: one 13 pt high in a 63 pt row starts at 25.
    frame.origin.y = (rowHeight - frame.height()) / 2;
    arrowImage_->setFrame(frame);
  }
  auto content = contentView()->frame();
  content.size.height = rowHeight;
  contentView()->setFrame(content);
}
