/*
 * Fills a table row of two rooms and turns a tap on either picture back into the room it shows.
 * make builds the row from its layout and sets the row as the delegate of both pictures;
 * loadRoomItems copies the rooms and fills the sides; asyncImageViewDidTap finds the tapped side
 * by comparing picture pointers. Index 0 of rooms_ stands for the left side and index 1 for the
 * right in both methods, so the two must change together.
 */
#include "shell/home/IndexHotTableCell.h"

#include "shell/home/RoomTile.h"

namespace ui = platform::ui;

std::shared_ptr<IndexHotTableCell> IndexHotTableCell::make(const std::string& reuseIdentifier) {
  auto cell = ui::TableViewCell::fromLayout<IndexHotTableCell>(kLayoutName, reuseIdentifier);
  if (!cell) return nullptr;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  for (const auto& side : {cell->left_contentView_, cell->right_contentView_}) {
    if (!side) continue;
    if (auto picture = RoomTile::pictureOf(*side)) picture->setDelegate(cell);
  }
  return cell;
}

const ui::LayoutBindings& IndexHotTableCell::layoutBindings() {
  static const ui::LayoutBindings table = ui::LayoutBindings::of<IndexHotTableCell>()
                                              .outlet("left_contentView", &IndexHotTableCell::left_contentView_)
                                              .outlet("right_contentView", &IndexHotTableCell::right_contentView_);
  return table;
}

void IndexHotTableCell::loadRoomItems(const std::vector<IndexRoomItem>& rooms, const std::string& /*dataType*/) {
  rooms_ = rooms;
  // Both sides are hidden before filling, so a reused row that now gets one room does not keep
  // showing its old right-hand room.
  if (left_contentView_) left_contentView_->setHidden(true);
  if (right_contentView_) right_contentView_->setHidden(true);
  if (!rooms.empty() && left_contentView_) {
    RoomTile::fill(*left_contentView_, RoomTile::pictureOf(*left_contentView_).get(), rooms[0]);
  }
  if (rooms.size() > 1 && right_contentView_) {
    RoomTile::fill(*right_contentView_, RoomTile::pictureOf(*right_contentView_).get(), rooms[1]);
  }
}

void IndexHotTableCell::asyncImageViewDidTap(AsyncImageView& view) {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  // With five rooms in rooms_ the loop still stops at i = 2, since there is no third side to
  // compare.
  for (size_t i = 0; i < rooms_.size() && i < 2; ++i) {
    const auto& side = i == 0 ? left_contentView_ : right_contentView_;
    if (side && RoomTile::pictureOf(*side).get() == &view) {
      delegate->didTapIndexIconWithItem(rooms_[i], view.tag(), lineNumber_);
      return;
    }
  }
}
