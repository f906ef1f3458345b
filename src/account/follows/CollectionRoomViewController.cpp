/*
 * Supplies the room-specific steps of the follows list, each called by the base class at its own
 * time: asking for a page, cancelling a collected room, filling a cell and entering a room. Rows
 * are read through roomRow(), which gives null when the row holds no room.
 */
#include "account/follows/CollectionRoomViewController.h"

#include "account/follows/CollectionListCell.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/QVRoomItem.h"
#include "platform/Analytics.h"

std::shared_ptr<CollectionRoomViewController> CollectionRoomViewController::make() {
  return std::make_shared<CollectionRoomViewController>();
}

void CollectionRoomViewController::sendListRequest(bool fromCache, std::weak_ptr<void> target, ResponseHandler success,
                                                   ResponseHandler failure) {
  LiveRoomRequests::sendCollectionRoomListRequestWithPage(std::to_string(page()), std::move(target), std::move(success),
                                                          std::move(failure), fromCache);
}

void CollectionRoomViewController::sendRemovalRequest(size_t row, std::weak_ptr<void> target, ResponseHandler success,
                                                      ResponseHandler failure) {
  const auto room = roomRow(row);
  // A missing record and a room without an id both send an empty id, so the request is still made
  // and answered.
  LiveRoomRequests::sendCancelCollectionRoomRequestWithRoomId(room ? room->roomId.value_or("") : "", std::move(target),
                                                              std::move(success), std::move(failure));
}

void CollectionRoomViewController::fillCell(CollectionListCell& cell, size_t row) {
  if (const auto room = roomRow(row)) cell.loadCellBaseDataWithRoomItem(*room);
}

void CollectionRoomViewController::enterRow(size_t row) {
  const auto room = roomRow(row);
  if (!room) return;
  platform::Analytics::shared().event("enterRoom", {{"label", "我的收藏"}});
  // The room is copied, so changes made to the item after entry do not reach the list's record.
  enterLiveRoomWithRoomItem(std::make_shared<QVRoomItem>(*room), std::nullopt);
}
