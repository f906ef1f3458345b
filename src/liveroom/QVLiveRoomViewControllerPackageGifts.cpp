// Package gifts in the room: their lines on the chat boards and their animations.
#include <algorithm>

#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/PresentGoodsItem.h"

namespace {

// The board line of a package gift: the keys of an ordinary gift event, each only where its value
// is there. The receiver's equipment key carries the receiver's word.
platform::UserInfo packageGiftDictionary(const PresentGoodsItem& event, const std::optional<GiftItem>& gift) {
  platform::UserInfo dict;
  if (const auto& src = event.srcUserItem) {
    dict[PRESENT_INROOM_SRCUSER_NAME_KEY] = src->userName;
    dict[PRESENT_INROOM_SRCUSER_ID_KEY] = src->userID;
    dict[PRESENT_INROOM_DEVICE_KEY] = src->deviceName;
    dict[PRESENT_INROOM_SRCUSEREQUIPSTATE_KEY] = src->userEquipState;
  }
  if (const auto& dst = event.dstUserItem) {
    dict[PRESENT_INROOM_DSTUSER_NAME_KEY] = dst->userName;
    dict[PRESENT_INROOM_DSTUSER_ID_KEY] = dst->userID;
    dict[PRESENT_INROOM_DSTUSEREQUIPSTATE_KEY] = dst->userEquipState;
  }
  if (gift) {
    if (gift->gift_Name) dict[PRESENT_INROOM_GIFT_NAME_KEY] = *gift->gift_Name;
    if (gift->gift_Icon) dict[PRESENT_INROOM_GIFT_URL_KEY] = *gift->gift_Icon;
    if (gift->gift_Unit) dict[PRESENT_INROOM_GIFT_UNIT_KEY] = *gift->gift_Unit;
  }
  dict[PRESENT_INROOM_GIFT_ID_KEY] = event.baseGoodId;
  dict[PRESENT_INROOM_GIFT_NUMBER_KEY] = std::to_string(event.goodNumber);
  return dict;
}

}  // namespace

const std::vector<std::string>& QVLiveRoomViewController::ratedPackageGiftNumber() {
  static const std::vector<std::string> counts = {"99", "188", "521", "999", "1314", "6666", "9999"};
  return counts;
}

// The user's own successful package send and a package gift received in the room.
void QVLiveRoomViewController::onReceiveSendDailyGiftNotice(const platform::Notification& n) {
  const auto* found = n.value<std::shared_ptr<PresentGoodsItem>>(kPresentGoodsIDNotificationItemKey);
  if (!found || !*found) return;
  const PresentGoodsItem& event = **found;
  const auto gift = services_->getPackageGiftItemWithID(event.baseGoodId);
  const platform::UserInfo dict = packageGiftDictionary(event, gift);
  const std::string me = services_->currentUserId();
  const bool fromMe = event.srcUserItem && event.srcUserItem->userID == me;
  const bool toMe = event.dstUserItem && event.dstUserItem->userID == me;
  if ((fromMe || toMe) && privateChatWebViewController_) {
    const bool took = privateChatWebViewController_->loadJsData(dict, QVLiveChatWebViewController::kGiftNotice);
    if (toMe && took && !isSelectedViewController(privateChatWebViewController_)) {
      loadNewMessageAlertViewWithHidden(false);
    }
  }
  if (publicChatWebViewController_) {
    publicChatWebViewController_->loadJsData(dict, QVLiveChatWebViewController::kGiftNotice);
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
