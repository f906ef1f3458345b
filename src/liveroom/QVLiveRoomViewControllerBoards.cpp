// The room screen's side of its chat-board lines (RoomChatLines): the alerts, the chat panel's dock
// and the audience tab that a system message asks for, and the hand-over of the board calls.
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/RoomChatLines.h"

std::shared_ptr<RoomChatLines> QVLiveRoomViewController::makeChatLines() {
  const auto weak = weakSelf();
  RoomChatLines::Hooks hooks;
  hooks.notice = [weak](const std::string& text) {
    if (auto screen = weak.lock()) {
      screen->showAlert("温馨提示", text, CommandAlertView::kOneButtonType, kSystemNoticeAlert);
    }
  };
  hooks.titledNotice = [weak](const std::string& text) {
    if (auto screen = weak.lock()) screen->showAlert(text, std::nullopt, CommandAlertView::kOneButtonType, 0);
  };
  hooks.sanctioned = [weak](RoomChatLines::Sanction sanction, const std::string& text) {
    if (auto screen = weak.lock()) screen->showSanctionAlert(sanction, text);
  };
  hooks.toast = [weak](const std::string& text) {
    if (auto screen = weak.lock()) screen->showAutoDismissTextAlert(text);
  };
  hooks.audienceChanged = [weak] {
    const auto screen = weak.lock();
    if (screen && screen->roomInfoLiteViewController_) screen->roomInfoLiteViewController_->updateTableViewData();
  };
  return RoomChatLines::make(liveManager_, services_, context_->viewModel, std::move(hooks));
}

void QVLiveRoomViewController::showSanctionAlert(RoomChatLines::Sanction sanction, const std::string& text) {
  const int32_t tag = sanction == RoomChatLines::Sanction::kKicked ? kKickedAlert : kMutedAlert;
  alertViewExist();
  const std::string message = text + "," + "成为贵族,防踢防禁言";
  needShowKickedAlertViewWhenAppear_ = true;
  kickedAlertMsgWhenAppear_ = message;
  kickedAlertTagWhenAppear_ = tag;
  manageraUserAlert_ = CommandAlertView::create("温馨提示", message, weakSelf(), 0);
  if (manageraUserAlert_) {
    manageraUserAlert_->setTag(tag);
    manageraUserAlert_->setLeftButtonTitle("确定", std::nullopt, std::nullopt);
    manageraUserAlert_->setRightButtonTitle("了解详情", std::nullopt, std::nullopt);
    if (roomScreenIsOnTop()) manageraUserAlert_->show();
  }
  // The panel closes without sending: what the user had typed (perhaps a private line) is not
  // sent on their behalf when they are put out or muted.
  if (chatViewController_) {
    chatViewController_->clearInputText();
    hideChatPannelWithDisplayType(ChatPanelDisplay::kDocked);
  }
}

void QVLiveRoomViewController::showChatMessageWithSendMessageItem(const std::shared_ptr<const SendMessageItem>& item) {
  chatLines_->showChatMessageWithSendMessageItem(item);
}

void QVLiveRoomViewController::loadNewMessageAlertViewWithHidden(bool hidden) {
  chatLines_->loadNewMessageAlertViewWithHidden(hidden);
}
