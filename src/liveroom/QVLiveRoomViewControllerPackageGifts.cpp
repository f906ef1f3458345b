// Package gifts in the room: their lines on the chat boards and their animations.
#include <algorithm>

#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/PresentGoodsDictionary.h"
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
  const auto gift = services_->getPackageGiftItemWithID(event.baseGoodId);
  const platform::UserInfo dict = presentGoodsDictionary(event, gift, ReceiverEquipWord::kReceivers);
  const std::string me = services_->currentUserId();
  const bool fromMe = event.srcUserItem && event.srcUserItem->userID == me;
  const bool toMe = event.dstUserItem && event.dstUserItem->userID == me;
  if ((fromMe || toMe) && privateChatWebViewController_) {
    const bool took = privateChatWebViewController_->loadJsData({ChatBoardNotice::kGift, dict});
    if (toMe && took && !isSelectedViewController(privateChatWebViewController_)) {
      loadNewMessageAlertViewWithHidden(false);
    }
  }
  if (publicChatWebViewController_) {
    publicChatWebViewController_->loadJsData({ChatBoardNotice::kGift, dict});
  }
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
