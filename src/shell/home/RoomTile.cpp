/*
 * Writes one room's data into a tile whose parts the layout has already made. Parts are found by
 * tag and cast to the expected type, so a part that is absent or of another type is skipped and
 * the rest still fill.
 */
#include "shell/home/RoomTile.h"

#include "foundation/KuvSkinManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "screens/AsyncImageView.h"
#include "shell/home/HomeListRules.h"

namespace ui = platform::ui;

void RoomTile::fill(ui::View& tile, AsyncImageView* picture, const IndexRoomItem& room) {
  tile.setHidden(false);
  auto& skins = KuvSkinManager::sharedManager();
  if (auto badge = std::dynamic_pointer_cast<ui::ImageView>(tile.viewWithTag(kWeekRankTag))) {
    // Set both ways, so a tile that showed a ranked room before drops its badge for an unranked
    // one.
    badge->setHidden(room.rankList.empty());
    if (!room.rankList.empty()) badge->setImage(skins.imageNamed(room.rankList.front().rankImgString));
  }
  if (auto mark = std::dynamic_pointer_cast<ui::ImageView>(tile.viewWithTag(kOnlineMarkTag))) {
    mark->setImage(skins.imageNamed("index_onlineNumMarkImg"));
  }
  if (auto online = std::dynamic_pointer_cast<ui::Label>(tile.viewWithTag(kOnlineTag))) {
    online->setText(HomeListRules::onlineText(room));
  }
  if (auto name = std::dynamic_pointer_cast<ui::Label>(tile.viewWithTag(kNameTag))) {
    name->setText(HomeListRules::shownName(room));
  }
  if (picture) picture->loadImageByImageViewWithUrl(HomeListRules::pictureUrl(room), true, true);
}

std::shared_ptr<AsyncImageView> RoomTile::pictureOf(const ui::View& tile) {
  // Looks at direct children only; a tile without a picture gives null, which fill accepts.
  for (const auto& child : tile.subviews()) {
    if (auto picture = std::dynamic_pointer_cast<AsyncImageView>(child)) return picture;
  }
  return nullptr;
}
