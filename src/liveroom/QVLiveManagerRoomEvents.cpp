// The room's events re-posted under the live room's names, and the gift look-ups that enrich
// gift events.
#include "liveroom/LiveRoomCenter.h"
#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/OptionalText.h"
#include "liveroom/PresentGoodsDictionary.h"
#include "liveroom/QVLiveManager.h"
#include "platform/NotificationCenter.h"
#include "signalling/CasSessionNotifications.h"
#include "signalling/PresentFlowerItem.h"

namespace {

using liveroom::center;

// Repeats signalling events under the live room's own notification names, which listeners hear on
// center(). Several handlers move the incoming userInfo into the object of the new notification,
// where a listener has to any_cast it; others pass it on as userInfo or post the bare name. The
// two gift handlers look the gift up first and post from the answer, provided the manager still
// exists and roomGeneration_ is unchanged. A CAS disconnect goes to the delegate instead of the
// center. Leaving out the third argument of postWithObject() gives an empty userInfo.
void postWithObject(const char* name, std::any object, platform::UserInfo userInfo = {}) {
  platform::Notification n;
  n.name = name;
  n.object = std::move(object);
  n.userInfo = std::move(userInfo);
  center().post(n);
}

using liveroom::hasText;

}  // namespace

void QVLiveManager::onUserStateChanged(const platform::Notification&) {
  center().post(QVLiveUserStatusChangedNotificationName);
}

void QVLiveManager::onVideoTypeCountChanged(const platform::Notification& n) {
  // The media configuration has arrived: slots waiting for it start.
  playWaitingSlots();
  // The slots start even when the notification carries no userInfo; just the re-post is skipped
  // then.
  if (!n.userInfo.empty()) postWithObject(QVLiveVideoTypeCountChangedNotificationName, n.userInfo);
}

void QVLiveManager::onSystemMessage(const platform::Notification& n) {
  if (!n.userInfo.empty()) postWithObject(QVLiveGotSystemMessageNotificationName, n.userInfo);
}

void QVLiveManager::onInsufficientFund(const platform::Notification&) {
  center().post(QVLiveInsufficientFundNotificationName);
}

void QVLiveManager::onNewFlowerNumber(const platform::Notification&) {
  center().post(QVLiveGotNewFlowerNotificationName);
}

void QVLiveManager::onPresentGoods(const platform::Notification& n) {
  const auto* found = kPresentGoodsID.payloadOf(n);
  // Covers both a missing payload and a null item, since baseGoodId is read from the item below.
  if (!found || !*found) return;
  std::shared_ptr<const PresentGoodsItem> event = *found;
  // The answer is dropped when the room was left or switched meanwhile.
  const uint64_t room = roomGeneration_;
  // Held weakly so that a pending look-up does not keep the manager alive, while the event is
  // captured by shared_ptr and lasts until the answer. With generation 4 at the request and 5 at
  // the answer, nothing is posted.
  const std::weak_ptr<QVLiveManager> weak = weak_from_this();
  services_->selectGiftItemWithGiftId(event->baseGoodId, [weak, room, event](const std::optional<GiftItem>& gift) {
    auto self = weak.lock();
    if (!self || self->roomGeneration_ != room) return;
    // gift may be empty here and is handed on as it is, so a gift the look-up did not find is
    // still announced, unlike in onWorldGiftChanged().
    postWithObject(QVLivePresentGoodsNotificationName,
                   presentGoodsDictionary(*event, gift, ReceiverEquipWord::kSenders));
  });
}

void QVLiveManager::onWorldGiftChanged(const QVRoomMicStatus::PresentPtr& item) {
  if (!item) return;
  const uint64_t room = roomGeneration_;
  const std::weak_ptr<QVLiveManager> weak = weak_from_this();
  services_->selectGiftItemWithGiftId(item->baseGoodId, [weak, room, item](const std::optional<GiftItem>& gift) {
    auto self = weak.lock();
    if (!self || self->roomGeneration_ != room) return;
    // All or nothing: the sender's name and id, the receiver's name, the gift's name and icon and
    // the date text must be present. The receiver's id is not required. One missing part drops the
    // message.
    const bool complete = item->srcUserItem && !item->srcUserItem->userName.empty() &&
                          !item->srcUserItem->userID.empty() && item->dstUserItem &&
                          !item->dstUserItem->userName.empty() && gift && hasText(gift->gift_Name) &&
                          hasText(gift->gift_Icon) && hasText(item->presentDateDesc);
    if (!complete) return;
    platform::Notification n;
    n.name = QVLiveGotPresentMessageNotificationName;
    n.userInfo[LIVEMANAGER_PRESENT_ITEM_KEY] = item;
    center().post(n);
  });
}

void QVLiveManager::onPresentFlowers(const platform::Notification& n) {
  // Stays an empty std::any when there is no flower item; the notification goes out all the same,
  // so listeners must cope with an object that holds nothing.
  std::any object;
  if (const auto* item = kPresentFlowersID.payloadOf(n); item && *item) {
    object = *item;
  }
  postWithObject(QVLivePresentFlowersNotificationName, std::move(object));
}

void QVLiveManager::onUserEnterOrLeave(const platform::Notification& n) {
  const auto* user = n.value<std::shared_ptr<UserItem>>(kUserEnterOrLeaveIDNotificationUserItemKey);
  const auto* type = n.value<int>(kUserEnterOrLeaveIDNotificationTypeKey);
  constexpr int kUserLeft = 2;
  // The contact list notification goes out when the removal reports a change, and before the enter
  // notification, so its listeners already see the shortened list.
  if (type && *type == kUserLeft && user && *user && removeUserItemFromContractUserlist(**user)) {
    center().post(QVLiveContactUserListChangedName);
  }
  // Posted for entering and leaving alike, despite its name; a listener tells them apart by the
  // type in the object's dictionary.
  postWithObject(QVLiveUserEnterNotificationName, n.userInfo);
}

void QVLiveManager::onCasDisconnected(const platform::Notification& n) {
  // The pointer form of any_cast gives null for an object of another type instead of throwing; the
  // delegate then receives an empty dictionary.
  const auto* dict = std::any_cast<platform::UserInfo>(&n.object);
  if (auto d = delegate()) d->didDisconnectCASSessionWithDict(dict ? *dict : platform::UserInfo{});
}

void QVLiveManager::onDailyVotesGiftSuccess(const platform::Notification& n) {
  postWithObject(QVLiveSendDailyVotesGiftSuccessNotificationName, {}, n.userInfo);
}

void QVLiveManager::onDailyVotesGiftFail(const platform::Notification& n) {
  // Unlike the success and receive handlers, which post an empty object, a failure keeps the
  // incoming object as well.
  postWithObject(QVLiveSendDailyVotesGiftFailNotificationName, n.object, n.userInfo);
}

void QVLiveManager::onReceiveDailyVotesGift(const platform::Notification& n) {
  postWithObject(QVLiveReceiveDailyVotesGiftNotificationName, {}, n.userInfo);
}

void QVLiveManager::onUsersListChanged() { center().post(QVLiveRoomUserListChangedNotificationName); }

void QVLiveManager::onWaitingMicUsersListChanged() { center().post(QVLiveRoomWaitMicUserListChangedNotificationName); }
