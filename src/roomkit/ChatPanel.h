#pragma once

#include <cstdint>
#include <memory>

#include "screens/BaseUIViewController.h"

class SendMessageItem;
class UserItem;

// The chat input panel of the room chat subsystem as the room screen drives it. Main thread only.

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
  // Display types of switchDisplayType.
  static constexpr int32_t kOutOfSight = 1;
  static constexpr int32_t kDocked = 2;
  static constexpr int32_t kFaceBoard = 3;
  static constexpr int32_t kOpenedForTyping = 4;
  static constexpr int32_t kVoiceBar = 5;
  // Posted on every send with the chat mode as its object: "1" public, "2" private.
  static constexpr char kChatModeNeedChangedNotification[] = "chatModeNeedChanged";

  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<QVChatViewControllerDelegate> delegate) = 0;
  virtual void setControllerType(int32_t type) = 0;
  virtual void switchDisplayType(int32_t type) = 0;
  virtual void cancelVoiceInput() = 0;
  [[nodiscard]] virtual bool isChatKeyBoardShow() const = 0;
  virtual void setShadowTextFieldHidden(bool hidden) = 0;
  // 1 rebuild the receiver lists, 2 refresh after microphone changes.
  virtual void loadUserSelectInfoWithRefreshMode(int32_t mode) = 0;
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
