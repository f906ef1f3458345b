#pragma once

#include <memory>

#include "dataservice/IndexRoomItem.h"

namespace platform::ui {
class View;
}
class AsyncImageView;

// One room's tile in the home lists: the anchor's picture, the name, the online count with its
// marker and the week-rank badge. Both list cells build their tiles in their layout files, the
// parts tagged as below inside the tile's view; the picture keeps its own tag from the layout.
struct RoomTile {
  static constexpr int kNameTag = 11;
  static constexpr int kOnlineTag = 12;
  static constexpr int kOnlineMarkTag = 13;
  static constexpr int kWeekRankTag = 14;

  // Shows `room` on the tile (the tile itself shown): name (the anchor's, else the room's),
  // " <online>", the marker "index_onlineNumMarkImg", the badge of the first week rank (hidden
  // without one), and the picture (large, else small) loaded into `picture`.
  static void fill(platform::ui::View& tile, AsyncImageView* picture, const IndexRoomItem& room);
  // The tile's picture: its first AsyncImageView.
  static std::shared_ptr<AsyncImageView> pictureOf(const platform::ui::View& tile);
};
