#pragma once

#include <cstdint>
#include <memory>

#include "roomkit/PanelReceivers.h"
#include "screens/BaseUIViewController.h"

class SendMessageItem;
class UserItem;

// The chat input panel of the room chat subsystem as the room screen drives it. Main thread only.

// Where the chat panel sits (switchDisplayType). The room puts it out of sight, docks its input
// bar under a chat board or opens it for typing; the panel itself moves to its face board, the
// keyboard and the voice bar.
enum class ChatPanelDisplay : int32_t {
  kOutOfSight = 1,
  kDocked = 2,
  kFaceBoard = 3,
  kOpenedForTyping = 4,
  kVoiceBar = 5,
};

class QVChatViewControllerDelegate {
 public:
  virtual ~QVChatViewControllerDelegate() = default;
  virtual void chatPannelHideButtonDidSelected() {}
  virtual void chatPannelAnimationFinished() {}
  virtual void giftPannelDidSelected() {}
  virtual void needLoginFirstWithChatController() {}
  virtual void shadowTextFieldDidSelected() {}
  // The user's own line, shown at once.
  virtual void chatMessageDidSent(const std::shared_ptr<SendMessageItem>& /*item*/) {}
  // Voice input.
  virtual void voiceCollectWillPrepareWithController() {}
  virtual void voiceCollectWillCollectWithController(int32_t /*secondsLeft*/) {}
  virtual void voiceCollectWillAnalyzeWithController() {}
  virtual void voiceCollectEndWithController() {}
  virtual void voiceAnalyzeErrorWithController() {}
  // The receiver strip shows fully (`height`: the input bar's) or turns translucent (`height`:
  // the bar less the strip): the room may give the boards the space the panel leaves.
  virtual void chatPannelUserSelectListShowWithHeight(float /*height*/) {}
  virtual void chatPannelUserSelectListTranslucentWithHeight(float /*height*/) {}
};

class QVChatViewController : public BaseUIViewController {
 public:
  // Posted on every send with the chat mode as its object: "1" public, "2" private.
  static constexpr char kChatModeNeedChangedNotification[] = "chatModeNeedChanged";

  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<QVChatViewControllerDelegate> delegate) = 0;
  virtual void setControllerType(ReceiverSource type) = 0;
  virtual void switchDisplayType(ChatPanelDisplay type) = 0;
  virtual void cancelVoiceInput() = 0;
  [[nodiscard]] virtual bool isChatKeyBoardShow() const = 0;
  virtual void setShadowTextFieldHidden(bool hidden) = 0;
  // Rebuilds the receiver lists: kPickAnew after microphone changes, kKeepCurrent for a refresh
  // that keeps the receiver.
  virtual void loadUserSelectInfoWithRefreshMode(ReceiverRefresh mode) = 0;
  virtual void setUserListBackgroundViewShowInAlpha(float alpha) = 0;
  // Drops what the user has typed without sending it.
  virtual void clearInputText() = 0;
  // The user becomes the receiver of the next line.
  virtual void loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) = 0;
  // Closes the receiver pop list.
  virtual void hidePopTargetTableView() = 0;
  // Class names of the chat panel's views that the room screen's touch filter knows.
  static constexpr char kChatSwitchButtonClass[] = "QVChatSwitchButton";
  static constexpr char kTargetTableViewClass[] = "TargetUITableView";
};
