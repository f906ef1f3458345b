// Package gifts in the room: their animations (RoomChatLines writes their lines).
#include <algorithm>

#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/PresentGoodsItem.h"

const std::vector<std::string>& QVLiveRoomViewController::ratedPackageGiftNumber() {
  static const std::vector<std::string> counts = {"99", "188", "521", "999", "1314", "6666", "9999"};
  return counts;
}

// The user's own successful package send and a package gift received in the room.
void QVLiveRoomViewController::onReceiveSendDailyGiftNotice(const platform::Notification& n) {
  const auto* found = n.value<std::shared_ptr<const PresentGoodsItem>>(kPresentGoodsIDNotificationItemKey);
  if (!found || !*found) return;
  const PresentGoodsItem& event = **found;
  const bool fromMe = event.srcUserItem && event.srcUserItem->userID == services_->currentUserId();
  const auto& rated = ratedPackageGiftNumber();
  if (std::find(rated.begin(), rated.end(), std::to_string(event.goodNumber)) != rated.end()) {
    // Without a local icon there is nothing to draw the shape with.
    const auto icon = services_->getGiftIconPathWithItemID(event.baseGoodId);
    if (!icon) return;
    addNeedToPlayGiftWithPlayItem(
        PlayItem{1, *icon, event.goodNumber, *icon, event.srcUserItem ? event.srcUserItem->userName : std::string()});
  } else if (fromMe) {
    playDailyGiftAnimationWithGiftID(event.baseGoodId);
  }
}
