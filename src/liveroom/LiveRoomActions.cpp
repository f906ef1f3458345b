/*
 * Carries out what the room's panels ask for, sending through the live manager and navigating or
 * showing tips through the room screen. Each action locks its weak pointer for the length of the
 * call, so the object cannot vanish halfway.
 */
#include "liveroom/LiveRoomActions.h"

#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"

LiveRoomActions::LiveRoomActions(std::weak_ptr<QVLiveRoomViewController> screen, std::weak_ptr<QVLiveManager> manager)
    : screen_(std::move(screen)), manager_(std::move(manager)) {}

void LiveRoomActions::sendText(const std::string& text, int64_t receiverId, bool isPrivate) {
  if (auto manager = manager_.lock()) manager->sendMessage(text, receiverId, isPrivate);
}

void LiveRoomActions::sendGift(const GiftOrder& order) {
  auto manager = manager_.lock();
  if (!manager) return;
  // Package gifts go out without the order's isPrivate flag and with goodId at full width. Other
  // gifts keep the flag, but their goodId must fit in 32 bits.
  if (order.source == GiftOrder::Source::kPackage) {
    manager->presentDailyVotesGoodsWithGoodId(order.goodId, order.baseGoodId, order.count, order.receiverId);
  } else {
    manager->presentGoodsWithGoodId(static_cast<int32_t>(order.goodId), order.baseGoodId, order.count, order.receiverId,
                                    order.isPrivate);
  }
}

void LiveRoomActions::sendFlowers(int64_t receiverId, int32_t count) {
  if (auto manager = manager_.lock()) manager->sendFlowerToUserWithUseId(receiverId, count);
}

bool LiveRoomActions::open(const RoomRoute& route) {
  auto screen = screen_.lock();
  if (!screen) return false;
  auto next = screen->roomContext()->router->screenFor(route);
  // A route the router has no screen for pushes nothing and is reported as false.
  if (!next) return false;
  screen->customPushViewController(next);
  return true;
}

bool LiveRoomActions::requireLogin() {
  auto screen = screen_.lock();
  // A screen that is gone counts as not logged in.
  return screen && screen->canContinueForLoginStatus(nullptr);
}

void LiveRoomActions::showTip(const std::string& text) {
  if (auto screen = screen_.lock()) screen->webChatPageWithTipsMessage(text);
}
