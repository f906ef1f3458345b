/*
 * Builds a history row from its layout and fills it from a room record. Creation does the styling
 * once, while loading runs for each room the cell shows and overwrites the texts of the previous
 * one. The outlets may be null, so each is tested before use.
 */
#include "shell/history/HistoryVisiterTableCell.h"

#include <cmath>

#include "foundation/CLocaleNumbers.h"
#include "foundation/DateAdditions.h"
#include "platform/ui/Label.h"
#include "screens/AsyncImageView.h"

namespace ui = platform::ui;

namespace {
constexpr double kVisitPictureCornerRadius = 11;
}  // namespace

std::shared_ptr<HistoryVisiterTableCell> HistoryVisiterTableCell::make(const std::string& reuseIdentifier) {
  auto cell = ui::TableViewCell::fromLayout<HistoryVisiterTableCell>(kLayoutName, reuseIdentifier);
  // Null is passed on to the caller, which has to supply another cell.
  if (!cell) return nullptr;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  if (cell->roomIconView_) {
    cell->roomIconView_->setCornerRadius(kVisitPictureCornerRadius);
    // Clipping makes the picture follow the rounded corners.
    cell->roomIconView_->setClipsToBounds(true);
  }
  return cell;
}

const ui::LayoutBindings& HistoryVisiterTableCell::layoutBindings() {
  using C = HistoryVisiterTableCell;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("titleLabel", &C::titleLabel_)
                                              .outlet("roomIdLabel", &C::roomIdLabel_)
                                              .outlet("timeLabel", &C::timeLabel_)
                                              .outlet("roomIconView", &C::roomIconView_)
                                              .outlet("bgView", &C::bgView_);
  return table;
}

void HistoryVisiterTableCell::loadCellDataWithItem(const QVRoomItem& room, std::chrono::system_clock::time_point now) {
  currentQVRoomItem_ = room;
  // A missing name still sets an empty text; skipping it would leave the previous room's name in a
  // reused cell.
  if (titleLabel_) titleLabel_->setText(room.roomName.value_or(""));
  if (roomIdLabel_) roomIdLabel_->setText("ID:" + room.roomId.value_or(""));
  if (timeLabel_) {
    const double seconds = clocale::leadingDouble(room.roomTime.value_or(""));
    // Seconds become whole microseconds, so 1.5 gives 1500000. Infinity and NaN are replaced by 0,
    // the start of 1970, because converting them to an integer is undefined.
    const auto visited = std::chrono::system_clock::time_point(
        std::chrono::microseconds(std::isfinite(seconds) ? static_cast<int64_t>(seconds * 1e6) : 0));
    timeLabel_->setText(pastDateMemoFromCurrentDate(visited, now));
  }
  if (roomIconView_) {
    roomIconView_->setExpireIntervalForLocalImage(static_cast<int32_t>(kPictureExpirySeconds));
    roomIconView_->loadImageByImageViewWithUrl(room.roomIcon.value_or(""), true, true);
  }
}
