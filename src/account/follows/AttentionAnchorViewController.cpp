/*
 * Supplies the anchor-specific steps of the follows list: the requests, the filling of a cell, the
 * tap on a row and the notices after a removal. The base class decides when each step runs and
 * owns the rows; the methods here reach a row's record through userRow(), which gives null for a
 * row that is out of range or of another kind.
 */
#include "account/follows/AttentionAnchorViewController.h"

#include "account/follows/CollectionListCell.h"
#include "dataservice/LiveRoomRequests.h"
#include "dataservice/QVRoomItem.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "screens/CommandAlertView.h"

std::shared_ptr<AttentionAnchorViewController> AttentionAnchorViewController::make() {
  return std::make_shared<AttentionAnchorViewController>();
}

void AttentionAnchorViewController::sendListRequest(bool fromCache, std::weak_ptr<void> target, ResponseHandler success,
                                                    ResponseHandler failure) {
  // One request serves both the cached and the server list; fromCache makes the difference. The
  // page number travels as text.
  UserCenterRequests::sendAttentionAnchorListRequestWithPage(std::to_string(page()), std::string(kPageSize),
                                                             std::move(target), std::move(success), std::move(failure),
                                                             fromCache);
}

void AttentionAnchorViewController::sendRemovalRequest(size_t row, std::weak_ptr<void> target, ResponseHandler success,
                                                       ResponseHandler failure) {
  const auto anchor = userRow(row);
  // A row without a record still sends the request, with an empty id, so the waiting sign put up
  // by the caller is taken down by one of the two handlers.
  LiveRoomRequests::sendUnfollowRequestWithUserID(anchor ? anchor->userID : "", std::move(target), std::move(success),
                                                  std::move(failure));
}

void AttentionAnchorViewController::fillCell(CollectionListCell& cell, size_t row) {
  if (const auto anchor = userRow(row)) cell.loadCellBaseDataWithUserItem(*anchor);
}

void AttentionAnchorViewController::enterRow(size_t row) {
  const auto anchor = userRow(row);
  if (!anchor) return;
  auto room = std::make_shared<QVRoomItem>();
  room->roomId = anchor->roomId;
  // Room "0" ends here, before the analytics event, so only real entries are counted.
  if (anchor->roomId == CollectionListCell::kNotOnMic) {
    if (auto alert = CommandAlertView::create(kOffMicTitle, kOffMicMessage, {}, CommandAlertView::kOneButtonType)) {
      alert->show();
    }
    return;
  }
  platform::Analytics::shared().event("enterRoom", {{"label", "我的订阅"}});
  enterLiveRoomWithRoomItem(room, anchor->userID);
}

void AttentionAnchorViewController::removalConfirmed(const ResponsePtr& response) {
  auto& center = platform::NotificationCenter::defaultCenter();
  // Posted for each confirmed removal, even when the answer carries no id; the second notice needs
  // one.
  center.post(UserSubscribedListChangedNotification);
  const auto& models = response ? response->returnDataArray : nullptr;
  if (!models || models->empty()) return;
  // The object is the id the server returned.
  if (const auto* id = std::any_cast<std::string>(&models->front())) {
    platform::Notification removed;
    removed.name = UserDeleteSubscribedNotification;
    removed.object = *id;
    center.post(removed);
  }
}
