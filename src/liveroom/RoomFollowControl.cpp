#include "liveroom/RoomFollowControl.h"

#include <any>
#include <utility>

#include "dataservice/QVRoomItem.h"
#include "dataservice/ResponseItem.h"
#include "foundation/KuvSkinManager.h"
#include "liveroom/LiveRoomCenter.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Button.h"
#include "platform/ui/Switch.h"
#include "roomkit/LoginHub.h"
#include "roomkit/RoomViewModel.h"

namespace ui = platform::ui;

namespace {

// The server's state for a follow refused until the user holds red diamonds.
constexpr int64_t kFollowNeedsRedDiamondState = 202;

// The first value of an answer's list as text ("" when there is none).
std::string firstValueText(const ResponsePtr& response) {
  const auto& first = response->returnDataArray->front();
  if (const auto* s = std::any_cast<std::string>(&first)) return *s;
  if (const auto* i = std::any_cast<int>(&first)) return std::to_string(*i);
  if (const auto* l = std::any_cast<int64_t>(&first)) return std::to_string(*l);
  return {};
}

}  // namespace

std::shared_ptr<RoomFollowControl> RoomFollowControl::make(std::shared_ptr<LiveRoomScreenServices> services,
                                                           std::shared_ptr<RoomViewModel> viewModel, Hooks hooks) {
  return std::make_shared<RoomFollowControl>(Key{}, std::move(services), std::move(viewModel), std::move(hooks));
}

RoomFollowControl::RoomFollowControl(Key /*key*/, std::shared_ptr<LiveRoomScreenServices> services,
                                     std::shared_ptr<RoomViewModel> viewModel, Hooks hooks)
    : services_(std::move(services)), viewModel_(std::move(viewModel)), hooks_(std::move(hooks)) {}

void RoomFollowControl::attach(std::shared_ptr<ui::Button> button, std::shared_ptr<ui::View> holder) {
  button_ = std::move(button);
  holder_ = std::move(holder);
  // A button of a new build of the views shows what is known already.
  if (buttonStatus_ >= kShowsFollow && buttonStatus_ <= kBusy) showButtonStatus(buttonStatus_);
}

void RoomFollowControl::start() {
  // The login hub was skipped: the user follows nothing the room knows of.
  skipObserver_ = liveroom::center().observe(
      OnReceivedSkipButtonClickedNotification, nullptr,
      platform::bindWeak(weak_from_this(), [](RoomFollowControl& self, const platform::Notification&) {
        self.followedStatus_ = kNotFollowed;
        if (self.hooks_.changed) self.hooks_.changed();
      }));
}

void RoomFollowControl::stop() {
  skipObserver_ = {};
  services_->cancelRequests(shared_from_this());
}

std::string RoomFollowControl::roomId() const {
  const auto& room = viewModel_->room.get();
  return room ? room->roomId.value_or("") : std::string();
}

// ---- Requests ------------------------------------------------------------------------------------

void RoomFollowControl::toggle() {
  showButtonStatus(kBusy);
  if (hooks_.changed) hooks_.changed();
  if (followedStatus_ == kFollowed) {
    sendUnfollowRoomRequest();
  } else {
    sendFollowRoomRequest();
  }
}

void RoomFollowControl::sendFollowRoomRequest() {
  if (!viewModel_->room.get()) return;
  services_->followRoom(roomId(), weak_from_this(),
                        platform::bindWeak(weak_from_this(), &RoomFollowControl::requestFollowRoomSuccess),
                        platform::bindWeak(weak_from_this(), &RoomFollowControl::requestFollowRoomFail));
}

void RoomFollowControl::sendUnfollowRoomRequest() {
  if (!viewModel_->room.get()) return;
  services_->unfollowRoom(roomId(), weak_from_this(),
                          platform::bindWeak(weak_from_this(), &RoomFollowControl::requestUnfollowRoomSuccess),
                          platform::bindWeak(weak_from_this(), &RoomFollowControl::requestUnfollowRoomFail));
}

void RoomFollowControl::sendFollowRoomStatusRequest() {
  if (!viewModel_->room.get()) return;
  if (!services_->isLogin()) {
    // Nothing to ask for a guest: the buttons offer following, which asks for a login.
    showButtonStatus(kShowsFollow);
    if (hooks_.changed) hooks_.changed();
    return;
  }
  showButtonStatus(kBusy);
  services_->followRoomState(roomId(), weak_from_this(),
                             platform::bindWeak(weak_from_this(), &RoomFollowControl::requestFollowRoomStatusSuccess),
                             platform::bindWeak(weak_from_this(), &RoomFollowControl::requestFollowRoomStatusFail));
}

void RoomFollowControl::reloadFollowState() {
  followedStatus_ = kUnknown;
  sendFollowRoomStatusRequest();
}

void RoomFollowControl::setFollowed(int32_t followed, int32_t button) {
  followedStatus_ = followed;
  showButtonStatus(button);
  if (hooks_.changed) hooks_.changed();
}

// "0": the user does not follow the room; any other value: follows it.
void RoomFollowControl::requestFollowRoomStatusSuccess(const ResponsePtr& response) {
  if (!response || !response->returnDataArray || response->returnDataArray->empty()) {
    requestFollowRoomStatusFail(response);
    return;
  }
  if (firstValueText(response) == "0") {
    setFollowed(kNotFollowed, kShowsFollow);
  } else {
    setFollowed(kFollowed, kShowsUnfollow);
  }
}

void RoomFollowControl::requestFollowRoomStatusFail(const ResponsePtr& /*response*/) {
  followedStatus_ = kUnknown;
  showButtonStatus(kBusy);
}

void RoomFollowControl::requestFollowRoomSuccess(const ResponsePtr& /*response*/) {
  if (hooks_.toast) hooks_.toast("关注房间成功，快去‘我关注的’查看吧~");
  setFollowed(kFollowed, kShowsUnfollow);
}

void RoomFollowControl::requestFollowRoomFail(const ResponsePtr& response) {
  showButtonStatus(kShowsFollow);
  if (hooks_.changed) hooks_.changed();
  const std::string errorInfo = response ? response->errorInfo : std::string();
  if (!errorInfo.empty() && hooks_.toast) hooks_.toast(errorInfo);
  if (response && response->state == kFollowNeedsRedDiamondState && hooks_.offerRedDiamonds) {
    hooks_.offerRedDiamonds(errorInfo);
  }
}

void RoomFollowControl::requestUnfollowRoomSuccess(const ResponsePtr& /*response*/) {
  if (hooks_.toast) hooks_.toast("您已成功取消关注该房间!");
  setFollowed(kNotFollowed, kShowsFollow);
}

void RoomFollowControl::requestUnfollowRoomFail(const ResponsePtr& /*response*/) {
  if (hooks_.toast) hooks_.toast("取消关注房间失败了，再试一次吧!");
  showButtonStatus(kShowsUnfollow);
  if (hooks_.changed) hooks_.changed();
}

// ---- Button ----------------------------------------------------------------------------------------

void RoomFollowControl::showButtonStatus(int32_t status) {
  buttonStatus_ = status;
  if (status < kShowsFollow || status > kBusy) return;
  viewModel_->followState.set(static_cast<RoomFollowState>(status));
  if (!button_) return;
  if (status == kBusy) {
    button_->setHidden(true);
    if (!indicator_) {
      indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorView::Style::White);
      const auto frame = button_->frame();
      const auto size = indicator_->sizeThatFits(frame.size);
      indicator_->setFrame(ui::Rect{frame.x() + (frame.width() - size.width) / 2,
                                    frame.y() + (frame.height() - size.height) / 2, size.width, size.height});
    }
    if (holder_) holder_->addSubview(indicator_);
    button_->removeFromSuperview();
    indicator_->startAnimating();
    return;
  }
  button_->setHidden(false);
  if (indicator_) {
    indicator_->stopAnimating();
    indicator_->removeFromSuperview();
  }
  if (holder_) holder_->addSubview(button_);
  const bool unfollow = status == kShowsUnfollow;
  const auto& skin = KuvSkinManager::sharedManager();
  button_->setBackgroundImage(
      skin.imageNamed(unfollow ? "live_unfollowRoomBtn_normal.png" : "live_followRoomBtn_normal.png"),
      ui::ControlStateNormal);
  button_->setBackgroundImage(
      skin.imageNamed(unfollow ? "live_unfollowRoomBtn_selected.png" : "live_followRoomBtn_highlight.png"),
      ui::ControlStateHighlighted);
  button_->setTitle(unfollow ? std::string("取消关注") : std::string("关注"), ui::ControlStateNormal);
}
