/*
 * Holds stateless rules that turn room answers into row counts, texts and filtered lists. The
 * filter and the row count belong together: rows are counted over the rooms that remain after
 * filtering.
 */
#include "shell/home/HomeListRules.h"

#include <algorithm>

#include "dataservice/QVRoomItem.h"

double HomeListRules::recommendRowHeight(const IndexRecommendItem& section) {
  // A missing list counts as short; 2 rooms give 162 and 3 give 280.
  return section.lists && section.lists->size() > 2 ? kTallRecommendRow : kShortRecommendRow;
}

int HomeListRules::roomListRows(size_t rooms) {
  // Adding one less than the divisor rounds up: 5 rooms give 6 / 2 = 3 rows, 4 give 5 / 2 = 2, and
  // none give 0.
  return static_cast<int>((rooms + kRoomsPerListRow - 1) / kRoomsPerListRow);
}

std::string HomeListRules::homeItemClickLabel(int pictureTag, int row) {
  // Tag 1002 in row 3 gives 2 + 4 × 3 = 14.
  return std::to_string((pictureTag - 1000) + static_cast<int>(kRoomsPerSection) * row);
}

std::string HomeListRules::shownName(const IndexRoomItem& room) {
  return room.index_anchorName.empty() ? room.index_roomName : room.index_anchorName;
}

std::string HomeListRules::pictureUrl(const IndexRoomItem& room) {
  return room.index_anchorIconHD.empty() ? room.index_anchorIcon : room.index_anchorIconHD;
}

std::string HomeListRules::onlineText(const IndexRoomItem& room) { return " " + room.index_roomOnline; }

bool HomeListRules::canEnter(const IndexRoomItem& room) {
  const auto& id = room.index_roomId;
  // Any 18-digit number fits a signed 64-bit integer.
  if (id.empty() || id.size() > 18) return false;
  if (!std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  return id.find_first_not_of('0') != std::string::npos;
}

std::vector<IndexRoomItem> HomeListRules::shownRooms(const std::vector<IndexRoomItem>& rooms) {
  std::vector<IndexRoomItem> out;
  for (const auto& room : rooms) {
    if (!canEnter(room)) continue;
    // The first of several equal ids is kept and the order is preserved: 5, 0, 7, 5 becomes 5, 7.
    // Ids are compared as text, so 07 and 7 are two rooms.
    const bool seen = std::any_of(out.begin(), out.end(),
                                  [&](const IndexRoomItem& kept) { return kept.index_roomId == room.index_roomId; });
    if (!seen) out.push_back(room);
  }
  return out;
}

std::shared_ptr<QVRoomItem> HomeListRules::roomItemFor(const IndexRoomItem& room) {
  auto item = std::make_shared<QVRoomItem>();
  item->roomId = room.index_roomId;
  item->roomName = room.index_roomName;
  return item;
}
