#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "dataservice/IndexRecommendItem.h"
#include "dataservice/IndexRoomItem.h"

class QVRoomItem;

// What the home lists show of their answers, apart from the views: row heights and counts, the
// texts of a room's quadrant, which rooms can be entered, and the labels sent on a tap.
struct HomeListRules {
  static constexpr double kTallRecommendRow = 280;  // a section with more than two rooms
  static constexpr double kShortRecommendRow = 162;
  static constexpr double kRoomListRow = 127;
  static constexpr size_t kRoomsPerSection = 4;
  static constexpr size_t kRoomsPerListRow = 2;

  static double recommendRowHeight(const IndexRecommendItem& section);
  // ⌈rooms ÷ 2⌉
  static int roomListRows(size_t rooms);
  // The running position of a room down the hot list, for "homeItemClick": (tag − 1000) + 4 × row.
  static std::string homeItemClickLabel(int pictureTag, int row);
  // The anchor's name, or the room's when the anchor has none.
  static std::string shownName(const IndexRoomItem& room);
  // The large picture, or the small one when there is no large one.
  static std::string pictureUrl(const IndexRoomItem& room);
  // " <online>": a blank before the number.
  static std::string onlineText(const IndexRoomItem& room);
  // A room id the client can enter: 1 to 18 decimal digits, not all zero.
  static bool canEnter(const IndexRoomItem& room);
  // The rooms of an answer as the lists show them: each room once (by id), none that cannot be
  // entered.
  static std::vector<IndexRoomItem> shownRooms(const std::vector<IndexRoomItem>& rooms);
  // The room record a tap enters with: the room's id and name.
  static std::shared_ptr<QVRoomItem> roomItemFor(const IndexRoomItem& room);
};
