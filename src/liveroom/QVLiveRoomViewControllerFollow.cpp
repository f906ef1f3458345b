// The room screen's side of its follow controls (RoomFollowControl): the button's login check
// and the hand-over of the Parts' follow calls.
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/RoomFollowControl.h"
#include "platform/Analytics.h"

namespace {

// Which entry asked for a login (the analytics label of alert 404's answer).
constexpr int32_t kFollowButtonPosition = 4;

}  // namespace

// The hooks hold the screen weakly, so the control does not keep a closed screen alive. Each one
// locks the pointer when it is called and does nothing once the screen is gone, which lets a late
// answer to a follow request arrive without harm.
std::shared_ptr<RoomFollowControl> QVLiveRoomViewController::makeFollowControl() {
  const auto weak = weakSelf();
  RoomFollowControl::Hooks hooks;
  hooks.toast = [weak](const std::string& text) {
    if (auto screen = weak.lock()) screen->showAutoDismissTextAlert(text);
  };
  hooks.offerRedDiamonds = [weak](const std::string& title) {
    if (auto screen = weak.lock()) screen->showAlert(title, std::nullopt, 0, kRedDiamondAlert, "稍后再说", "充值红钻");
  };
  // A state change in the control is copied to the lite room panel here, so its follow button
  // keeps in step with the room's own one.
  hooks.changed = [weak] {
    if (auto screen = weak.lock()) screen->loadLiteRoomControllerFollowRoomBtnType();
  };
  return RoomFollowControl::make(services_, context_->viewModel, std::move(hooks));
}

void QVLiveRoomViewController::onClickedRoomFollowButton() {
  platform::Analytics::shared().event("addFavorite", {{"label", "主播呼出区域收藏"}});
  restartControlTimer();
  // Set before the login check, because a guest's press ends there with the login alert and the
  // label must already be in place.
  alertViewPosition_ = kFollowButtonPosition;
  if (!canContinueForLoginStatus(nullptr)) return;
  followControl_->toggle();
}

// The reported type is not used: the press takes the same path as the room's own button, login
// check included.
void QVLiveRoomViewController::receiveFollowRoomButtonPressedWithButtonType(RoomFollowState /*type*/) {
  onClickedRoomFollowButton();
}

// Goes straight to the control, without the login check that a button press passes through.
void QVLiveRoomViewController::sendFollowRoomRequest() { followControl_->sendFollowRoomRequest(); }

void QVLiveRoomViewController::sendUnfollowRoomRequest() { followControl_->sendUnfollowRoomRequest(); }

void QVLiveRoomViewController::loadRoomFollowButtonDisplayWithStatus(int32_t status) {
  followControl_->showButtonStatus(status);
}

int32_t QVLiveRoomViewController::roomFollowedStatus() const { return followControl_->followedStatus(); }

int32_t QVLiveRoomViewController::roomButtonStatus() const { return followControl_->buttonStatus(); }

std::shared_ptr<platform::ui::Button> QVLiveRoomViewController::followRoomButton() const {
  return followControl_->button();
}

std::shared_ptr<platform::ui::ActivityIndicatorView> QVLiveRoomViewController::followRoomIndicatorView() const {
  return followControl_->indicatorView();
}

void QVLiveRoomViewController::loadLiteRoomControllerFollowRoomBtnType() {
  const int32_t status = followControl_->buttonStatus();
  // The range test guards the cast: a status outside kShowsFollow to kBusy leaves the lite panel's
  // button as it was.
  if (roomInfoLiteViewController_ && status >= RoomFollowControl::kShowsFollow && status <= RoomFollowControl::kBusy) {
    roomInfoLiteViewController_->loadCollectionBtnStateWithType(static_cast<RoomFollowState>(status));
  }
}
