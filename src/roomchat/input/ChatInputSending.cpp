// The chat input panel: sending a line (typed or recognised), the local echo, the gift button
// and its package-gift badge.
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "foundation/StringAdditions.h"
#include "platform/Analytics.h"
#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "roomchat/input/ChatInputPanel.h"
#include "roomkit/GiftResources.h"
#include "roomkit/RoomStores.h"
#include "signalling/SendMessageItem.h"

namespace ui = platform::ui;

namespace {

// The badge on the gift button: 18 points, red, round, white figures.
constexpr ui::Rect kBadgeFrame{38, 2, 18, 18};
constexpr double kBadgeFontSize = 10;

// A missing user yields an empty ID. Both callers check the result of their member lookup for
// null, so they need no check here.
std::string ownUserId() {
  const auto user = UserManager::shareUserManager().userItem();
  return user ? user->userID : std::string();
}

}  // namespace

void ChatInputPanel::onClickedSendMessageButton(ui::Control& /*sender*/) {
  sendLine(growingTextView_ ? growingTextView_->text() : std::string(), LineSource::kTyped);
}

// Typed and recognised lines take one way: the blank and receiver checks, the mode notice, the
// send, the echo when the room lets the user chat, and the send button's rest.
void ChatInputPanel::sendLine(const std::string& text, LineSource source) {
  // isShouldBack_ lets a blank line through, and sending does not clear it. Both refusals in this
  // method return before the button is disabled or the field cleared, so the user can correct the
  // line and send again.
  if (isBlankString(std::optional<std::string_view>(text)) && !isShouldBack_) {
    showRefusal(kBlankTextAlert);
    return;
  }
  const auto& receiver = receivers_.selected();
  // No receiver at all and a receiver whose ID gives no usable value end in the same alert.
  const auto receiverId = receiver ? receiverIdOf(receiver->userID) : std::nullopt;
  if (!receiverId) {
    showRefusal(kNoReceiverAlert);
    return;
  }
  // The notice carries the mode as a decimal number in text form and is posted ahead of the line
  // itself.
  platform::NotificationCenter::defaultCenter().post(platform::Notification{
      kChatModeNeedChangedNotification, nullptr, std::to_string(static_cast<int32_t>(receivers_.mode())), {}});
  if (context_ && context_->actions) context_->actions->sendText(text, *receiverId, receivers_.isPrivate());
  if (buttonSend_) buttonSend_->setEnabled(false);
  // A typed send after voice input is counted once: the flag is cleared here, so the next typed
  // line is not counted. A recognised line leaves the flag alone.
  if (source == LineSource::kTyped && isFromVoice_) {
    platform::Analytics::shared().event("useXunfei", {{"label", "发送(手动)"}});
    isFromVoice_ = false;
  }
  // Built from the receiver and mode still in force for this send. It reaches the delegate only if
  // the user may chat, while sendText has been called either way.
  const auto echo = getLoginUserSendMessageItemWithText(text);
  if (ownUserMayChat()) {
    if (auto d = delegate()) d->chatMessageDidSent(echo);
  }
  // Every send schedules its own rest: the button comes back 3 s after the first of quick sends.
  platform::Timer::scheduledTimer(platform::seconds(kSendRestSeconds), false,
                                  platform::bindWeak(self(), [](ChatInputPanel& p) {
                                    // Earlier timers are not cancelled. With sends at 0 s and 2 s,
                                    // the button comes back at 3 s, one second after the second
                                    // send, and is enabled again at 5 s.
                                    if (p.buttonSend_) p.buttonSend_->setEnabled(true);
                                  }));
  // A recognised line did not come from the field, so it leaves the field's text and the panel's
  // display as they are.
  if (source == LineSource::kTyped) {
    if (auto d = delegate()) d->chatPannelHideButtonDidSelected();
    clearInputText();
  }
}

// False as well when the room has no members object or does not list the user; then the line is
// not echoed.
bool ChatInputPanel::ownUserMayChat() const {
  if (!context_ || !context_->members) return false;
  const auto own = context_->members->userWithId(ownUserId());
  return own && own->canSendTextMessage();
}

std::shared_ptr<SendMessageItem> ChatInputPanel::getLoginUserSendMessageItemWithText(const std::string& text) const {
  auto item = std::make_shared<SendMessageItem>();
  auto sender = std::make_shared<UserItem>();
  sender->userName = "您";
  sender->userID = "0";
  if (context_ && context_->members) {
    // The equipment state is the one thing taken from the real user; if the room does not know
    // them, it keeps its default.
    if (const auto own = context_->members->userWithId(ownUserId())) sender->userEquipState = own->userEquipState;
  }
  item->srcUserItem = std::move(sender);
  // The receiver is copied into a new item, so changing the echo's receiver does not touch the
  // selected one.
  if (const auto& receiver = receivers_.selected()) item->dstUserItem = std::make_shared<UserItem>(*receiver);
  item->message = text;
  item->isPrivate = receivers_.isPrivate();
  return item;
}

void ChatInputPanel::showRefusal(const std::string& title) {
  auto alert = CommandAlertView::create(title, std::nullopt, std::static_pointer_cast<CommandAlertViewDelegate>(self()),
                                        CommandAlertView::kOneButtonType);
  // If no alert could be made, lastAlert_ keeps its earlier value. Otherwise it holds the alert
  // until commandAlert releases it, whichever button was pressed.
  if (!alert) return;
  alert->show();
  lastAlert_ = alert;
}

void ChatInputPanel::commandAlert(CommandAlertView& /*alert*/, int64_t /*clickedBtnIndex*/) { lastAlert_.reset(); }

// ---- Gift button and badge ------------------------------------------------------------------------

void ChatInputPanel::onClickedShowGiftViewButton(ui::Control& /*sender*/) {
  // Voice input is cancelled first, and even when there is no delegate to open the gift panel.
  cancelSendVoiceInput();
  if (auto d = delegate()) {
    d->giftPannelDidSelected();
    d->chatPannelHideButtonDidSelected();
  }
}

void ChatInputPanel::showPackageGiftBadge(int64_t count) {
  if (!giftBackGroundView_) return;
  // The label is built on first use and then kept, so later counts only change its text.
  if (!packageGiftNumLabel_) {
    packageGiftNumLabel_ = std::make_shared<ui::Label>(kBadgeFrame);
    packageGiftNumLabel_->setBackgroundColor(ui::Color::rgb255(230, 40, 40));
    // 18 / 2 + 1 gives a radius of 10, just over half the height; clipping makes the background
    // follow the rounded corners.
    packageGiftNumLabel_->setCornerRadius(kBadgeFrame.height() / 2 + 1);
    packageGiftNumLabel_->setClipsToBounds(true);
    packageGiftNumLabel_->setTextColor(ui::Color::white());
    packageGiftNumLabel_->setTextAlignment(ui::TextAlignment::Center);
    packageGiftNumLabel_->setFont(ui::Font::systemFont(kBadgeFontSize));
  }
  packageGiftNumLabel_->setText(std::to_string(count));
  // onPackageGiftNumberChanged may have taken the label off, so it is put back only when it is not
  // already there.
  if (packageGiftNumLabel_->superview() != giftBackGroundView_) giftBackGroundView_->addSubview(packageGiftNumLabel_);
}

void ChatInputPanel::onPackageGiftNumberChanged() {
  const auto& gifts = RoomStores::shared().packageGifts;
  // A missing store counts as zero gifts, which takes the badge off.
  const int64_t total = gifts ? gifts->getToaleNumOfPackageGift() : 0;
  if (static_cast<int32_t>(total) > 0) {
    showPackageGiftBadge(total);
  } else if (packageGiftNumLabel_) {
    // Only removed from view: the label object stays for the next time the count rises above zero.
    packageGiftNumLabel_->removeFromSuperview();
  }
}
