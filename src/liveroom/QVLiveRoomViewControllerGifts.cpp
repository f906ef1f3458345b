// The room screen's side of its gift display (RoomGiftDisplay): the views and the gift panel's
// state it answers with, and the hand-over of the gift, package-gift and flower calls.
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "liveroom/RoomGiftDisplay.h"

namespace ui = platform::ui;

// The display owns the gift animations and asks the screen for what it lacks through these hooks:
// the views to draw in, whether the gift panel is up, and a toast. They hold the screen weakly and
// answer null, false or nothing once it is gone, so an animation that outlives the screen finds no
// view instead of a dead one.
std::shared_ptr<RoomGiftDisplay> QVLiveRoomViewController::makeGiftDisplay() {
  const auto weak = weakSelf();
  RoomGiftDisplay::Hooks hooks;
  // Answers null until the view is loaded, so a gift that arrives early does not touch the view
  // before its time.
  hooks.roomView = [weak]() -> std::shared_ptr<ui::View> {
    const auto screen = weak.lock();
    return screen && screen->isViewLoaded() ? screen->view() : nullptr;
  };
  hooks.publicBoardView = [weak]() -> std::shared_ptr<ui::View> {
    const auto screen = weak.lock();
    return screen && screen->publicChatWebViewController_ ? screen->publicChatWebViewController_->view() : nullptr;
  };
  // Reads the flag at the moment of the call, so the display sees the panel's present state and
  // not the one at creation.
  hooks.giftPanelShown = [weak] {
    const auto screen = weak.lock();
    return screen && screen->isShowingGiftView_;
  };
  // The user's own gift changes what the panel shows of their wealth, so an existing panel reloads
  // it; without a panel there is nothing to refresh.
  hooks.ownGiftSent = [weak] {
    const auto screen = weak.lock();
    if (screen && screen->giftViewController_) screen->giftViewController_->loadWealtyInfo();
  };
  hooks.toast = [weak](const std::string& text) {
    if (auto screen = weak.lock()) screen->showAutoDismissTextAlert(text);
  };
  return RoomGiftDisplay::make(services_, context_, std::move(hooks));
}

const std::vector<std::string>& QVLiveRoomViewController::comparedRatedGiftNumber() {
  return RoomGiftDisplay::comparedRatedGiftNumber();
}

const std::vector<std::string>& QVLiveRoomViewController::ratedPackageGiftNumber() {
  return RoomGiftDisplay::ratedPackageGiftNumber();
}

// Like the other calls handed over here, this uses giftDisplay_ without a null test, so the
// display must be made before the first gift, flower or getter call reaches the screen.
void QVLiveRoomViewController::playAnimationWithGiftID(const std::string& giftId, int32_t playCount,
                                                       const std::string& srcUserID, const std::string& srcUserName) {
  giftDisplay_->playAnimationWithGiftID(giftId, playCount, srcUserID, srcUserName);
}

void QVLiveRoomViewController::addNeedToPlayGiftWithPlayItem(const PlayItem& item) {
  giftDisplay_->addNeedToPlayGiftWithPlayItem(item);
}

void QVLiveRoomViewController::puzzlePlayFinished() { giftDisplay_->puzzlePlayFinished(); }

std::shared_ptr<AnimationPlayManager> QVLiveRoomViewController::animationPlayManager() const {
  return giftDisplay_->animationPlayManager();
}

std::shared_ptr<PromptBarView> QVLiveRoomViewController::promptBarView() const { return giftDisplay_->promptBarView(); }

void QVLiveRoomViewController::playDailyGiftAnimationWithGiftID(const std::string& itemId) {
  giftDisplay_->playDailyGiftAnimationWithGiftID(itemId);
}

// ---- Flowers ---------------------------------------------------------------------------------------

// The one flower send view moves into each new video area.
void QVLiveRoomViewController::addFlowerSendView() {
  // With no media controller the display is still called, with a null area, so it has to accept
  // null. Call this again whenever mediaViewController_ is replaced, or the flower view stays with
  // the old video area.
  giftDisplay_->attachVideoArea(mediaViewController_ ? mediaViewController_->view() : nullptr);
}

std::shared_ptr<QVFlowerSendViewController> QVLiveRoomViewController::flowerSendViewController() const {
  return giftDisplay_->flowerSendViewController();
}

// The result is the display's own answer, passed on unchanged.
bool QVLiveRoomViewController::presentAnimationRecieveSendFlower() {
  return giftDisplay_->presentAnimationRecieveSendFlower();
}

bool QVLiveRoomViewController::sendingflowerNumberInfomationWithTips(const std::string& text) {
  return giftDisplay_->sendingflowerNumberInfomationWithTips(text);
}

void QVLiveRoomViewController::startSendAnimationWithImage(const ui::ImageRef& image) {
  giftDisplay_->startSendAnimationWithImage(image);
}

void QVLiveRoomViewController::flowerAnimationDidFinished() { giftDisplay_->flowerAnimationDidFinished(); }
