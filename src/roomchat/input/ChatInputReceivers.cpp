// The chat input panel: the receivers, the public/private button, the receiver button with its
// pick list, and the receiver strip that turns translucent.
#include "dataservice/UserItem.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Window.h"
#include "roomchat/input/ChatInputPanel.h"

namespace ui = platform::ui;

namespace {

// The receiver label: 21 points high, 131 wide when the room fixes the receiver, else 104.
constexpr double kNameLabelHeight = 21;
constexpr double kFixedReceiverLabelWidth = 131;
constexpr double kPickedReceiverLabelWidth = 104;

}  // namespace

// Only the label's width and the receiver button's visibility follow the type; the label keeps its
// x and y. Each view is checked on its own, so a call made while they are missing just stores the
// type, which onContactUserListChanged reads later.
void ChatInputPanel::setControllerType(ReceiverSource type) {
  controllerType_ = type;
  const bool fixed = type == ReceiverSource::kFixedByRoom;
  if (userNameLabel_) {
    const auto f = userNameLabel_->frame();
    userNameLabel_->setFrame(
        ui::Rect{f.x(), f.y(), fixed ? kFixedReceiverLabelWidth : kPickedReceiverLabelWidth, kNameLabelHeight});
  }
  if (userSelectButton_) userSelectButton_->setHidden(fixed);
}

// Both lists are fetched again on every call, whichever mode is active. Without a context or
// members the reload still runs, with empty lists and no mic user.
void ChatInputPanel::loadUserSelectInfoWithRefreshMode(ReceiverRefresh mode) {
  RoomMembers::UserList open;
  RoomMembers::UserList privateList;
  std::optional<std::string> mic;
  if (context_ && context_->members) {
    open = context_->members->chatPanelUserList();
    privateList = context_->members->privateChatPanelUserList();
    mic = context_->members->currentMicUserID();
  }
  receivers_.reload(std::move(open), std::move(privateList), mode, mic);
  // When the reload leaves nobody selected, the label and the public/private button keep their
  // previous state.
  if (receivers_.selected()) loadUserSelectButtonTitleWithUserItem(receivers_.selected());
}

// Null is ignored rather than treated as "no receiver", so the current choice stands.
void ChatInputPanel::loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) {
  if (!user) return;
  receivers_.select(user);
  loadUserSelectButtonTitleWithUserItem(user);
}

void ChatInputPanel::loadUserSelectButtonTitleWithUserItem(const std::shared_ptr<const UserItem>& user) {
  const std::string name = user ? user->userName : std::string();
  if (userNameLabel_) userNameLabel_->setText(name);
  // Everyone can only be addressed in public, so the public/private button stops reacting while
  // that entry is chosen. The test is on the displayed name, not on the user's ID.
  if (buttonChatSegment_) buttonChatSegment_->setUserInteractionEnabled(name != ChatReceivers::kEveryoneName);
}

// ---- Public/private button ---------------------------------------------------------------------------

void ChatInputPanel::onClickedChatSegmentButton(ui::Control& /*sender*/) {
  // Leaves before the strip is touched, so such a press neither brings the strip back nor restarts
  // its 5 s.
  if (userNameLabel_ && userNameLabel_->text() == ChatReceivers::kEveryoneName) return;
  setUserListBackgroundViewShowInAlpha(1.0F);
  // The flip comes before the pictures are chosen, because they are picked from the new mode.
  receivers_.flipMode();
  if (buttonChatSegment_) {
    const bool open = receivers_.mode() == ChatMode::kPublic;
    buttonChatSegment_->setBackgroundImage(
        ui::Image::named(open ? "live_chatpublicsegment.png" : "live_chatprivatesegment.png"), ui::ControlStateNormal);
    buttonChatSegment_->setBackgroundImage(
        ui::Image::named(open ? "live_chatpublicsegment_highlight.png" : "live_chatprivatesegment_highlight.png"),
        ui::ControlStateHighlighted);
  }
  // The lists are loaded again under the new mode, and the label is redrawn from whoever is
  // selected afterwards.
  loadUserSelectInfoWithRefreshMode(ReceiverRefresh::kKeepCurrent);
}

// ---- Receiver button and pick list -----------------------------------------------------------------------

void ChatInputPanel::onClickedUserTargetButton(ui::Control& /*sender*/) {
  // A press counts as use of the strip whether it opens or closes the list.
  setUserListBackgroundViewShowInAlpha(1.0F);
  if (isShowingUserPopList_) {
    closeUserPopList(true);
    return;
  }
  // The list gets the receivers as they are now; while it stays open, onContactUserListChanged
  // feeds it later changes.
  userListPopView_ = QVUserListPopView::make(receivers_.currentList(), kPickListFrame);
  userListPopView_->setDelegate(self());
  userListPopView_->setContentDelegate(self());
  // The list opens in the screen that holds the panel (else the window), over everything of the
  // room: the panel's own view ends at the bar, and a list outside it could not be touched.
  auto parent = parentViewController();
  std::shared_ptr<ui::View> container;
  if (parent && parent->isViewLoaded()) container = parent->view();
  if (!container) container = view()->window();
  if (!container) container = view();
  userListPopView_->presentPointingAtView(userSelectButton_, container, true);
  userListPopView_->addViewContent();
  // Set before the pictures are updated, since setUserTargetButtonImages reads this flag.
  isShowingUserPopList_ = true;
  setUserTargetButtonImages();
}

// The pointer and the flag are cleared together, so that the next press of the receiver button
// opens a new list instead of trying to close this one.
void ChatInputPanel::closeUserPopList(bool animated) {
  if (userListPopView_) userListPopView_->dismissAnimated(animated);
  userListPopView_.reset();
  isShowingUserPopList_ = false;
  setUserTargetButtonImages();
}

void ChatInputPanel::hidePopTargetTableView() {
  if (isShowingUserPopList_) closeUserPopList(true);
}

void ChatInputPanel::setUserTargetButtonImages() {
  if (!userSelectButton_) return;
  const bool open = isShowingUserPopList_;
  userSelectButton_->setBackgroundImage(
      ui::Image::named(open ? "live_chat_selectedtarget_normal@2x" : "live_chat_selecttargetbg_normal@2x"),
      ui::ControlStateNormal);
  userSelectButton_->setBackgroundImage(
      ui::Image::named(open ? "live_chat_selectedtarget_highlight@2x" : "live_chat_selecttargetbg_highlight@2x"),
      ui::ControlStateHighlighted);
}

// A null row changes no receiver but still closes the list.
void ChatInputPanel::didSelectedRowUserItem(const PickUser& user) {
  if (user) {
    receivers_.select(user);
    loadUserSelectButtonTitleWithUserItem(user);
  }
  closeUserPopList(true);
}

// The pop view is already going away here, so only the panel's own state is reset, without the
// dismissAnimated call that closeUserPopList makes.
void ChatInputPanel::popTipViewWasDismissedByUser(ui::PopTipView& /*popTipView*/) {
  userListPopView_.reset();
  isShowingUserPopList_ = false;
  setUserTargetButtonImages();
}

// Ignored while the room fixes the receiver. The receivers are reloaded first, so that an open
// list is refilled from the new data and not from the old.
void ChatInputPanel::onContactUserListChanged() {
  if (controllerType_ != ReceiverSource::kChosenFromList) return;
  loadUserSelectInfoWithRefreshMode(ReceiverRefresh::kKeepCurrent);
  if (userListPopView_) {
    userListPopView_->setContactUserList(receivers_.currentList());
    userListPopView_->reloadContentData();
  }
}

// ---- Receiver strip --------------------------------------------------------------------------------------

void ChatInputPanel::setUserListBackgroundViewShowInAlpha(float alpha) {
  if (userListBackgroundView_) {
    const auto strip = userListBackgroundView_;
    ui::animate(kStripFadeSeconds, [&] { strip->setAlpha(alpha); });
  }
  const auto gift = giftBackGroundView_;
  auto giftBackground = [&](double giftAlpha, bool animated) {
    if (!gift) return;
    auto change = [&] { gift->setBackgroundColor(ui::Color::white().withAlpha(giftAlpha)); };
    if (animated) {
      ui::animate(kStripFadeSeconds, change);
    } else {
      change();
    }
  };
  // With the keyboard up the gift background turns opaque at once and the countdown stops. The
  // delegate hears nothing and isUserListViewShow_ keeps its value.
  if (isShowingKeyboard_) {
    giftBackground(1.0, false);
    if (userListAlphaTimer_) userListAlphaTimer_->pauseTimer();
    return;
  }
  const double barHeight = viewInputBackground_ ? viewInputBackground_->frame().height() : 0;
  const double stripHeight = userListBackgroundView_ ? userListBackgroundView_->frame().height() : 0;
  // Only exactly 1 counts as shown: 0.9 would take the translucent path below, pausing the timer
  // and reporting the smaller height.
  if (alpha == 1.0F) {
    isUserListViewShow_ = true;
    if (userListAlphaTimer_) userListAlphaTimer_->resumeTimerAfterTimeInterval(kStripSeconds);
    if (auto d = delegate()) {
      giftBackground(1.0, true);
      d->chatPannelUserSelectListShowWithHeight(static_cast<float>(barHeight));
    }
    return;
  }
  isUserListViewShow_ = false;
  if (userListAlphaTimer_) userListAlphaTimer_->pauseTimer();
  if (auto d = delegate()) {
    giftBackground(kStripTranslucentAlpha, true);
    // The strip's height is left out of the report while it is translucent. With a bar of 80 and a
    // strip of 30, the delegate is told 80 when shown and 50 here.
    d->chatPannelUserSelectListTranslucentWithHeight(static_cast<float>(barHeight - stripHeight));
  }
}

void ChatInputPanel::onStripTimer() {
  if (isUserListViewShow_) {
    setUserListBackgroundViewShowInAlpha(kStripTranslucentAlpha);
    // The call above returns early when the keyboard is up, before it clears this flag, so the
    // flag is cleared here as well.
    isUserListViewShow_ = false;
    if (userListAlphaTimer_) userListAlphaTimer_->pauseTimer();
  } else {
    // Firing while translucent brings the strip back and, unless the keyboard is up, starts
    // another 5 s.
    setUserListBackgroundViewShowInAlpha(1.0F);
  }
}
