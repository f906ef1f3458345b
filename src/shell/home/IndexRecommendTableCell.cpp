/*
 * Shows one recommended section as a title, a colour mark and up to four room tiles, and reports
 * taps on them. loadCellDataWithItem keeps a copy of the section and tags each filled picture with
 * its position; asyncImageViewDidTap turns the tag back into an index into that copy. The order of
 * quadrants() therefore ties the place on screen, the tag and the room together.
 */
#include "shell/home/IndexRecommendTableCell.h"

#include "platform/Analytics.h"
#include "platform/ui/Label.h"
#include "shell/home/HomeListRules.h"
#include "shell/home/RoomTile.h"

namespace ui = platform::ui;

std::shared_ptr<IndexRecommendTableCell> IndexRecommendTableCell::make(const std::string& reuseIdentifier) {
  auto cell = ui::TableViewCell::fromLayout<IndexRecommendTableCell>(kLayoutName, reuseIdentifier);
  if (!cell) return nullptr;
  cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  for (const auto& quadrant : cell->quadrants()) {
    if (!quadrant) continue;
    // Routes picture taps to asyncImageViewDidTap. Done once here, because the pictures stay with
    // the cell when it is reused.
    if (auto picture = RoomTile::pictureOf(*quadrant)) picture->setDelegate(cell);
  }
  return cell;
}

double IndexRecommendTableCell::cellHeight(const IndexRecommendItem& item) {
  return HomeListRules::recommendRowHeight(item);
}

const ui::LayoutBindings& IndexRecommendTableCell::layoutBindings() {
  using C = IndexRecommendTableCell;
  // Built on the first call and shared by later ones. The strings have to match the names used in
  // the layout, or the members are not connected.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("top_leftContentView", &C::top_leftContentView_)
                                              .outlet("top_rightContentView", &C::top_rightContentView_)
                                              .outlet("bottom_leftContentView", &C::bottom_leftContentView_)
                                              .outlet("bottom_rightContentView", &C::bottom_rightContentView_)
                                              .outlet("markColorView", &C::markColorView_)
                                              .outlet("titleLabel", &C::titleLabel_)
                                              .action("clickMoreInfoTitleView:", &C::clickMoreInfoTitleView);
  return table;
}

std::array<std::shared_ptr<ui::View>, 4> IndexRecommendTableCell::quadrants() const {
  return {top_leftContentView_, top_rightContentView_, bottom_leftContentView_, bottom_rightContentView_};
}

void IndexRecommendTableCell::loadCellDataWithItem(const IndexRecommendItem& item) {
  currentItem_ = item;
  const auto tiles = quadrants();
  for (const auto& tile : tiles) {
    // Hides all four tiles first: a reused cell that had four rooms and now gets two must not keep
    // the old bottom row.
    if (tile) tile->setHidden(true);
  }
  // A section without a list counts as one with no rooms, so its title and colour are still set.
  const std::vector<IndexRoomItem> rooms = item.lists ? *item.lists : std::vector<IndexRoomItem>{};
  for (size_t i = 0; i < tiles.size() && i < rooms.size(); ++i) {
    if (!tiles[i]) continue;
    auto picture = RoomTile::pictureOf(*tiles[i]);
    RoomTile::fill(*tiles[i], picture.get(), rooms[i]);
    if (picture) picture->setTag(kFirstPictureTag + static_cast<int>(i));
  }
  const auto& c = item.sectionColor;
  if (markColorView_) markColorView_->setBackgroundColor(ui::Color{c.red, c.green, c.blue, c.alpha});
  if (titleLabel_) titleLabel_->setText(item.sectionTitle);
}

void IndexRecommendTableCell::clickMoreInfoTitleView(ui::Control& /*sender*/) {
  if (!currentItem_) return;
  if (auto delegate = delegate_.lock()) delegate->didTapIndexCellTitleWithItem(*currentItem_);
}

void IndexRecommendTableCell::asyncImageViewDidTap(AsyncImageView& view) {
  auto delegate = delegate_.lock();
  if (!delegate || !currentItem_ || !currentItem_->lists) return;
  // Tag 1003 gives index 2, the bottom-left room. A tag below 1001 gives a negative difference,
  // which becomes a huge size_t and is turned away by the size check below.
  const size_t index = static_cast<size_t>(view.tag() - kFirstPictureTag);
  if (index >= currentItem_->lists->size()) return;
  platform::Analytics::shared().event("homeItemClick",
                                      {{"label", HomeListRules::homeItemClickLabel(view.tag(), currentIndex_)}});
  delegate->didTapIndexIconWithItem((*currentItem_->lists)[index], view.tag(), currentIndex_);
}
