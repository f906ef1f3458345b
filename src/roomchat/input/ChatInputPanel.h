#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ObserverToken.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/GrowingTextView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopTipView.h"
#include "roomchat/input/ChatReceivers.h"
#include "roomchat/input/QVFaceBoard.h"
#include "roomchat/input/ResumableTimer.h"
#include "roomchat/input/voice/QVVoiceInputViewController.h"
#include "roomkit/ChatPanel.h"
#include "roomkit/QVUserListPopView.h"
#include "roomkit/RoomContext.h"
#include "screens/CommandAlertView.h"

class SendMessageItem;

// The chat input at the bottom of the room screen (layout "QVChatViewController"): the input bar
// with its receiver strip (public/private button, receiver button, voice switch, gift button),
// the growing text field (one or two lines, 140 display units), the emoticon and send buttons,
// and the face board below the bar. The room screen moves it between its display types:
//
//   1 out of sight, 2 the bar only (docked under a board), 3 the face board, 4 the keyboard
//   (completed by the keyboard's arrival when its height is not known yet), 5 the voice bar.
//
// A line goes to the chosen receiver, public or private, through the room's actions; the user's
// own line is echoed at once when the room lets them chat; the send button rests 3 s after each
// send. The receiver strip turns translucent 5 s after its last use. Voice input replaces the
// field with a hold-to-talk button, and a recognised text goes the way a typed line goes.
// Main thread only; made with make().
class ChatInputPanel : public QVChatViewController,
                       public QVFaceViewDelegate,
                       public platform::ui::GrowingTextViewDelegate,
                       public QVUserListPopViewContentDelegate,
                       public platform::ui::PopTipViewDelegate,
                       public CommandAlertViewDelegate,
                       public QVVoiceInputViewControllerDelegate {
 public:
  static constexpr char kLayoutName[] = "QVChatViewController";
  // The text field and the bar's picture behind it.
  static constexpr platform::ui::Rect kTextFieldFrame{6, 41, 191, 32};
  static constexpr double kFieldBackgroundShift = 4;
  static constexpr double kFieldBackgroundWidth = 206;
  static constexpr double kFieldBottomMargin = 3;
  static constexpr double kMoveSeconds = 0.25;
  static constexpr double kSendRestSeconds = 3.0;
  static constexpr double kStripSeconds = 5.0;
  static constexpr double kStripFadeSeconds = 0.7;
  static constexpr float kStripTranslucentAlpha = 0.3F;
  static constexpr double kVoiceSlideSeconds = 0.5;
  static constexpr double kVoiceTextSeconds = 1.0;
  // The pick list's frame as the receiver button opens it.
  static constexpr platform::ui::Rect kPickListFrame{0, 0, 130, 150};
  static constexpr char kBlankTextAlert[] = "KuvKuv不知道您想要表达什么，再请您重新发送一遍吧！";
  static constexpr char kNoReceiverAlert[] = "请先选择用户再发送消息吧";

  static std::shared_ptr<ChatInputPanel> make(RoomContextPtr context);
  explicit ChatInputPanel(RoomContextPtr context);
  ~ChatInputPanel() override;

  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;

  // ---- The room screen's calls -------------------------------------------------------------------
  void setDelegate(std::weak_ptr<QVChatViewControllerDelegate> delegate) override { delegate_ = std::move(delegate); }
  void setControllerType(ReceiverSource type) override;
  void switchDisplayType(ChatPanelDisplay type) override;
  void cancelVoiceInput() override;
  [[nodiscard]] bool isChatKeyBoardShow() const override { return isShowingKeyboard_; }
  void setShadowTextFieldHidden(bool hidden) override;
  void loadUserSelectInfoWithRefreshMode(ReceiverRefresh mode) override;
  void setUserListBackgroundViewShowInAlpha(float alpha) override;
  void clearInputText() override;
  void loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) override;
  void hidePopTargetTableView() override;
  // YES: the next send goes through even with a blank text (cleared by any keyboard frame change).
  void setIsShouldBack(bool on) { isShouldBack_ = on; }
  // The user's own line as shown locally: from "您" (id "0") to the receiver.
  [[nodiscard]] std::shared_ptr<SendMessageItem> getLoginUserSendMessageItemWithText(const std::string& text) const;

  // ---- Actions -----------------------------------------------------------------------------------
  void onClickedFaceButton(platform::ui::Control& sender);
  void onClickedSendMessageButton(platform::ui::Control& sender);
  void onClickedShowGiftViewButton(platform::ui::Control& sender);
  void onClickedChatSegmentButton(platform::ui::Control& sender);
  void onClickedUserTargetButton(platform::ui::Control& sender);
  void onSwitchVoiceInputButton(platform::ui::Control& sender);
  void onClickedToCloseVoiceInputHolderView(platform::ui::Control& sender);
  void onClickedShadowTextField(platform::ui::Control& sender);
  void onTapToHideChatPannel(platform::ui::Control& sender);
  void onClickedDeleteFaceButton();

  // ---- Delegates ---------------------------------------------------------------------------------
  void clickedFaceName(const std::string& faceName, const std::string& faceID) override;
  bool growingTextViewShouldBeginEditing(platform::ui::GrowingTextView& view) override;
  bool growingTextViewShouldChangeTextInRange(platform::ui::GrowingTextView& view, platform::ui::Utf16Range range,
                                              std::string_view replacement) override;
  void growingTextViewDidChange(platform::ui::GrowingTextView& view) override;
  bool growingTextViewShouldReturn(platform::ui::GrowingTextView& view) override;
  void growingTextViewWillChangeHeight(platform::ui::GrowingTextView& view, double height) override;
  void didSelectedRowUserItem(const PickUser& user) override;
  void popTipViewWasDismissedByUser(platform::ui::PopTipView& popTipView) override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;
  void voiceCollectWillPrepareWithController() override;
  void voiceCollectWillCollectWithController(int64_t secondsLeft) override;
  void voiceCollectWillAnalyzeWithController() override;
  void voiceAnalyzeFinishedWithResult(const std::string& text) override;
  void voiceAnalyzeErrorWithController() override;
  void sendTextClickedWithController() override;

  // ---- State, for the room's look and for tests ----------------------------------------------------
  [[nodiscard]] ChatPanelDisplay currentDisplayType() const { return currentDisplayType_; }
  [[nodiscard]] ReceiverSource controllerType() const { return controllerType_; }
  [[nodiscard]] const ChatReceivers& receivers() const { return receivers_; }
  [[nodiscard]] double keyBoardheight() const { return keyBoardheight_; }
  [[nodiscard]] bool isShowingUserPopList() const { return isShowingUserPopList_; }
  [[nodiscard]] bool isUserListViewShow() const { return isUserListViewShow_; }
  [[nodiscard]] bool isShowingVoiceText() const { return isShowingVoiceText_; }
  [[nodiscard]] bool isStripTimerPaused() const { return !userListAlphaTimer_ || userListAlphaTimer_->isPaused(); }
  [[nodiscard]] const std::shared_ptr<platform::ui::GrowingTextView>& growingTextView() const {
    return growingTextView_;
  }
  [[nodiscard]] const std::shared_ptr<QVFaceBoard>& faceBoard() const { return faceBoard_; }
  [[nodiscard]] const std::shared_ptr<QVUserListPopView>& userListPopView() const { return userListPopView_; }
  [[nodiscard]] const std::shared_ptr<QVVoiceInputViewController>& voiceInputViewController() const {
    return voiceInputViewController_;
  }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> buttonSend() const { return buttonSend_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> buttonFace() const { return buttonFace_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> buttonChatSegment() const { return buttonChatSegment_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> userSelectButton() const { return userSelectButton_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> switchVoiceInputButton() const { return switchVoiceInputButton_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> buttonGift() const { return buttonGift_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> userNameLabel() const { return userNameLabel_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> userListBackgroundView() const { return userListBackgroundView_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> contentHolderView() const { return contentHolderView_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> viewInputBackground() const { return viewInputBackground_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> voiceTextHolderView() const { return voiceTextHolderView_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> packageGiftNumLabel() const { return packageGiftNumLabel_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> shadowTextField() const { return shadowTextField_; }
  [[nodiscard]] const std::shared_ptr<CommandAlertView>& lastAlert() const { return lastAlert_; }

 private:
  // Where a line comes from: the text field, or the voice input's recognised text.
  enum class LineSource { kTyped, kVoice };

  std::shared_ptr<ChatInputPanel> self() { return std::static_pointer_cast<ChatInputPanel>(shared_from_this()); }
  std::shared_ptr<QVChatViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void observeRoom();
  void makeTextField();
  void buildFaceBoardIfMissing();
  void setFieldMaxLines(int lines);
  void moveToDisplayType(ChatPanelDisplay type, double panelTop, double holderTop);
  void placeHideControlBehind();
  // The keyboard's notifications.
  void keyboardWillShow(double height);
  void takeKeyboardFrame(double height);
  // Sending.
  void sendLine(const std::string& text, LineSource source);
  void showRefusal(const std::string& title);
  [[nodiscard]] bool ownUserMayChat() const;
  // Receivers.
  void loadUserSelectButtonTitleWithUserItem(const std::shared_ptr<const UserItem>& user);
  void closeUserPopList(bool animated);
  void setUserTargetButtonImages();
  void onContactUserListChanged();
  void onStripTimer();
  // Package-gift badge.
  void showPackageGiftBadge(int64_t count);
  void onPackageGiftNumberChanged();
  // Voice.
  void switchVoiceInputAndKeyboardInput(bool switchDisplay);
  void addVoiceInputView();
  void removeVoiceInputView();
  void cancelSendVoiceInput();
  void setVoiceTextViewAnimationWithVisiblily(bool visible, bool animated);

  RoomContextPtr context_;
  std::weak_ptr<QVChatViewControllerDelegate> delegate_;
  ChatPanelDisplay currentDisplayType_ = ChatPanelDisplay::kOutOfSight;
  ReceiverSource controllerType_ = ReceiverSource::kFixedByRoom;
  ChatReceivers receivers_;
  bool isShowingKeyboard_ = false;
  bool isShowingFaceboard_ = false;
  bool isShowingVoiceText_ = false;
  double keyBoardheight_ = 0;
  bool needSwitchDisplayTypeToKeyboard_ = false;
  bool userShowKeyboardHimSelf_ = true;
  bool isShouldBack_ = false;
  bool isFromVoice_ = false;
  bool isShowingUserPopList_ = false;
  bool isUserListViewShow_ = true;

  std::shared_ptr<platform::ui::Button> shadowTextField_;
  std::shared_ptr<platform::ui::View> viewInputBackground_;
  std::shared_ptr<platform::ui::View> viewFaceBackground_;
  std::shared_ptr<platform::ui::View> contentHolderView_;
  std::shared_ptr<platform::ui::View> inputBackgroundView_;
  std::shared_ptr<platform::ui::View> giftBackGroundView_;
  std::shared_ptr<platform::ui::Control> hideViewControl_;
  std::shared_ptr<platform::ui::GrowingTextView> growingTextView_;
  std::shared_ptr<platform::ui::ImageView> fieldBackground_;
  std::shared_ptr<platform::ui::Button> buttonFace_;
  std::shared_ptr<platform::ui::Button> buttonSend_;
  std::shared_ptr<platform::ui::Button> buttonGift_;
  std::shared_ptr<platform::ui::Button> buttonChatSegment_;
  std::shared_ptr<platform::ui::Button> userSelectButton_;
  std::shared_ptr<platform::ui::Label> userNameLabel_;
  std::shared_ptr<platform::ui::View> userListBackgroundView_;
  std::shared_ptr<platform::ui::Button> switchVoiceInputButton_;
  std::shared_ptr<platform::ui::View> voiceTextHolderView_;
  std::shared_ptr<platform::ui::Label> voiceTextView_;
  std::shared_ptr<platform::ui::Label> packageGiftNumLabel_;
  std::shared_ptr<QVFaceBoard> faceBoard_;
  std::shared_ptr<QVUserListPopView> userListPopView_;
  std::shared_ptr<QVVoiceInputViewController> voiceInputViewController_;
  std::shared_ptr<CommandAlertView> lastAlert_;
  std::unique_ptr<ResumableTimer> userListAlphaTimer_;
  std::vector<platform::ObserverToken> observers_;
};
