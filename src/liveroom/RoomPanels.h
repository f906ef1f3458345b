#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"
#include "screens/BaseUIViewController.h"
// Gift panel delegate, quick gift, flowers and prompt bar.
#include "liveroom/RoomGiftPanels.h"

class QVRoomItem;
class SendMessageItem;
class UserItem;
class QVRoomInfoLiteViewControllerDelegate;

// The panels of the room chat, gifts, login and recharge subsystems as the room screen drives
// them. Each is a screen of its own subsystem; the room screen makes them through
// RoomPanelMaker, so the real panels replace the placeholders (RoomPanelPlaceholders.h)
// without a change to the room screen. The room screen is the delegate of every panel.
// Main thread only.

// ---- Chat input panel --------------------------------------------------------------------------

class QVChatViewControllerDelegate {
 public:
  virtual ~QVChatViewControllerDelegate() = default;
  virtual void chatPannelHideButtonDidSelected() {}
  virtual void chatPannelAnimationFinished() {}
  virtual void giftPannelDidSelected() {}
  virtual void needLoginFirstWithChatController() {}
  virtual void shadowTextFieldDidSelected() {}
  // Voice input, own lines.
  // The user's own line, shown at once.
  virtual void chatMessageDidSent(const std::shared_ptr<SendMessageItem>& /*item*/) {}
  virtual void voiceCollectWillPrepareWithController() {}
  virtual void voiceCollectWillCollectWithController(int32_t /*secondsLeft*/) {}
  virtual void voiceCollectWillAnalyzeWithController() {}
  virtual void voiceCollectEndWithController() {}
  virtual void voiceAnalyzeErrorWithController() {}
};

class QVChatViewController : public BaseUIViewController {
 public:
  // Display types of switchDisplayType.
  static constexpr int32_t kOutOfSight = 1;
  static constexpr int32_t kDocked = 2;
  static constexpr int32_t kOpenedForTyping = 4;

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
  // Voice input, own lines, the receiver list.
  // The user becomes the receiver of the next line.
  virtual void loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) = 0;
  // Closes the receiver pop list.
  virtual void hidePopTargetTableView() = 0;
  // Class names of the chat panel's views that the room screen's touch filter knows.
  static constexpr char kChatSwitchButtonClass[] = "QVChatSwitchButton";
  static constexpr char kTargetTableViewClass[] = "TargetUITableView";
};

// ---- Chat boards -------------------------------------------------------------------------------

class QVLiveChatWebViewControllerDelegate {
 public:
  virtual ~QVLiveChatWebViewControllerDelegate() = default;
  virtual void webChatPageWithTipsMessage(const std::string& /*text*/) {}
  virtual void webChatPageLoginNeeded() {}
  virtual void webChatPageRequestSongBtnClicked() {}
  virtual void webChatPageClickToShowGiftBroad() {}
};

class QVLiveChatWebViewController : public BaseUIViewController {
 public:
  // Notice types of loadJsData.
  static constexpr int32_t kSystemNotice = 0;
  static constexpr int32_t kGiftNotice = 1;
  static constexpr int32_t kFlowerNotice = 2;
  static constexpr int32_t kEnterNotice = 3;
  static constexpr int32_t kChatLineNotice = 4;

  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<QVLiveChatWebViewControllerDelegate> delegate) = 0;
  // Renders one room event (a platform::UserInfo or a record) on the board; YES only when the
  // line ran on the loaded page at once.
  virtual bool loadJsData(const std::any& data, int32_t noticeType) = 0;
  virtual void clearChat() = 0;
};

// ---- Performer strip, audience and "more" tabs -------------------------------------------------

// Voice input, song requests, user pop-up and the "more" tab.
// What the performer strip reports to the room screen (users are the performer, or null).
class QVAnchorInfoDispalyViewControllerDelegate {
 public:
  virtual ~QVAnchorInfoDispalyViewControllerDelegate() = default;
  virtual void didClickedSendGiftButton(const std::shared_ptr<const UserItem>& /*user*/) {}
  virtual void didClickedSendTextButton(const std::shared_ptr<const UserItem>& /*user*/) {}
  virtual bool updateUserSelecteInfoIfNeed() { return false; }
  virtual void refreshUserRankPkStateWithItem(const std::shared_ptr<const UserItem>& /*user*/) {}
  virtual bool needStartTimer() { return false; }
  virtual bool needShowfocusOrCancelFollowAnchorSuccessInfomationWithTips(const std::string& /*text*/) { return false; }
};

class QVAnchorInfoDispalyViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void updateFollowButtonTitleNeedRefreshUserInfo(bool refresh) = 0;
  virtual void updateMicUserInfo() = 0;
  virtual void updateInfoDictUserId() = 0;
  virtual void setMicIndexImageViewStatusIsShow(bool show) = 0;
  // Voice input, song requests, user pop-up and the "more" tab.
  virtual void setDelegate(std::weak_ptr<QVAnchorInfoDispalyViewControllerDelegate> delegate) = 0;
};

class QVRoomInfoLiteViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  // 0 follow, 1 unfollow, 2 busy.
  virtual void loadCollectionBtnStateWithType(int32_t type) = 0;
  virtual void loadRoomInfo() = 0;
  virtual void updateTableViewData() = 0;
  virtual void setDelegate(std::weak_ptr<QVRoomInfoLiteViewControllerDelegate> delegate) = 0;
};

// Voice input, song requests, user pop-up and the "more" tab.
class QVRoomTabMoreInfoViewControllerDelegate {
 public:
  virtual ~QVRoomTabMoreInfoViewControllerDelegate() = default;
  virtual void clickToshowLoginPage() {}
  virtual void onRedDiamondBtnClicked() {}
  virtual void onRechargeBtnClicked() {}
  virtual void onFanslistBtnClicked() {}
  virtual void onServiceBtnClicked() {}
  virtual void onRequestSongBtnClicked() {}
};

// The user pop-up (a view of the chat subsystem) reports to the room screen.
class QVLivePopViewDelegate {
 public:
  virtual ~QVLivePopViewDelegate() = default;
  virtual void receiveSendGiftActionToUser(const std::shared_ptr<const UserItem>& /*user*/) {}
  virtual void receiveSendTxtActionToUser(const std::shared_ptr<const UserItem>& /*user*/) {}
};

class QVRoomTabMoreInfoViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void loadLayoutWithEnableRqSongButton(bool enable) = 0;
  // Voice input, song requests, user pop-up and the "more" tab.
  virtual void setDelegate(std::weak_ptr<QVRoomTabMoreInfoViewControllerDelegate> delegate) = 0;
};

// ---- Gifts ---------------------------------------------------------------------------------------

class QVGiftViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void loadWealtyInfo() = 0;
  // Voice input, song requests, user pop-up and the "more" tab.
  // The user becomes the receiver of the next gift.
  virtual void loadSelectedUserItem(const std::shared_ptr<const UserItem>& user) = 0;
  // Rebuilds the receiver list after microphone changes.
  virtual void loadUserSelectInfo() = 0;

  // Gift panel delegate, quick gift, flowers and prompt bar.
  virtual void setDelegate(std::weak_ptr<QVGiftViewControllerDelegate> delegate) = 0;
  // 0 receiver fixed, 1 chosen from the list.
  virtual void setControllerType(int32_t type) = 0;
  // Slides the panel in or out; the delegate hears giftViewAnimationDifFinished at the end.
  virtual void animationContentViewWithVisibility(bool visible) = 0;
  // Ends editing of the panel's number field; true when it was being edited (the press that asked
  // only closes the keyboard).
  virtual bool inputGiftNumberResignFirstResponder() = 0;
};

// ---- Gift animations -------------------------------------------------------------------------------

// One queued animation: aType 0 a GIF (aPath the GIF file), any other value a puzzle (aPath the
// gift icon, drawn aCount times as a shape).
struct PlayItem {
  int32_t aType = 1;
  std::string aPath;
  int32_t aCount = 0;
  std::string gift_Icon;
  std::string userName;
};

class AnimationPlayManagerDelegate {
 public:
  virtual ~AnimationPlayManagerDelegate() = default;
  virtual void puzzlePlayFinished() {}
};

// Plays the GIF and puzzle queues, first in first out per kind; posts
// "AllAnimationPlayCompletedNotification" when both are idle.
class AnimationPlayManager {
 public:
  virtual ~AnimationPlayManager() = default;
  virtual void setDelegate(std::weak_ptr<AnimationPlayManagerDelegate> delegate) = 0;
  virtual void addAnimationWithItem(const PlayItem& item) = 0;
  virtual void cancelAllAnimation() = 0;
  // Gift panel delegate, quick gift, flowers and prompt bar.
  // The queued puzzles; the next to play is the last.
  [[nodiscard]] virtual std::vector<PlayItem> puzzleItems() const = 0;
  // The puzzle player is idle.
  [[nodiscard]] virtual bool isPuzzleFinish() const = 0;
  // Flies `bar` into `container` from `begin` to `end`.
  virtual void createRootContainerView(const std::shared_ptr<platform::ui::View>& container,
                                       const std::shared_ptr<PromptBarView>& bar, platform::ui::Point begin,
                                       platform::ui::Point end) = 0;
};

// The flight of the user's own gift icon over the room; tells `completed` when it lands.
class QVLiveUserGiftAnimationView : public platform::ui::View {
 public:
  using platform::ui::View::View;
  virtual void playAnimationWithGiftIconPath(const std::string& path, std::function<void()> completed) = 0;
};

inline constexpr char AllAnimationPlayCompletedNotification[] = "AllAnimationPlayCompletedNotification";

// ---- Song requests (voice input, song requests, user pop-up and the "more" tab) -------------

class QVRequestSongViewControllerDelegate {
 public:
  virtual ~QVRequestSongViewControllerDelegate() = default;
  virtual void onRechargeButtonPressedWithRequestSongViewController() {}
  virtual void onRequestSongFinishedWithRequestSongViewController() {}
  virtual void onLackOfChargeWithRequestSongViewController() {}
};

// The song-request sheet, from the layout "QVRequestSongViewController".
class QVRequestSongViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<QVRequestSongViewControllerDelegate> delegate) = 0;
  // Slides the sheet in over `holder`.
  virtual void attachWithAnimationToHolderView(const std::shared_ptr<platform::ui::View>& holder) = 0;
};

// ---- What the room screen makes ----------------------------------------------------------------

// Makers of the panels, installed by the subsystems that own them; the placeholders until then.
struct RoomPanelMaker {
  std::function<std::shared_ptr<QVChatViewController>()> chatPanel;
  std::function<std::shared_ptr<QVLiveChatWebViewController>(bool isPublicBoard)> chatBoard;
  std::function<std::shared_ptr<QVAnchorInfoDispalyViewController>(const std::shared_ptr<QVRoomItem>&)> anchorStrip;
  std::function<std::shared_ptr<QVRoomInfoLiteViewController>()> roomInfoTab;
  std::function<std::shared_ptr<QVRoomTabMoreInfoViewController>(const std::string& roomId)> moreTab;
  std::function<std::shared_ptr<QVGiftViewController>()> giftPanel;
  // The animation player over the video area's view (puzzles) and the room's view (GIFs).
  std::function<std::shared_ptr<AnimationPlayManager>(const std::shared_ptr<platform::ui::View>& puzzleRoot,
                                                      const std::shared_ptr<platform::ui::View>& gifRoot)>
      animationPlayManager;
  std::function<std::shared_ptr<QVLiveUserGiftAnimationView>(const platform::ui::Rect& frame)> userGiftAnimationView;
  // The VIP centre of a room for its performers (comma-joined ids); enter page 2 the nobility
  // page, any other the red-diamond page.
  std::function<std::shared_ptr<platform::ui::ViewController>(const std::string& roomId, const std::string& anchorIds,
                                                              int32_t enterPage)>
      vipCenter;
  // The recharge screen: the payment-mode chooser when `modeChooser`, else the in-app purchase
  // screen; `amount` pre-fills a room shortfall (chooser only).
  std::function<std::shared_ptr<platform::ui::ViewController>(bool modeChooser, const std::string& roomId,
                                                              const std::string& anchorIds,
                                                              const std::optional<std::string>& amount)>
      recharge;
  // The login hub, pushed by the room ("RemindLoginViewController"), with its push type.
  std::function<std::shared_ptr<platform::ui::ViewController>(int32_t pushType)> remindLogin;
  // Voice input, song requests, user pop-up and the "more" tab.
  std::function<std::shared_ptr<QVRequestSongViewController>()> requestSongSheet;

  // The makers in use (the placeholders unless a subsystem installed its own).
  static RoomPanelMaker& shared();
  // Every maker back to its placeholder.
  static void resetToPlaceholders();

  // Gift panel delegate, quick gift, flowers and prompt bar.
  std::function<std::shared_ptr<QVNimbleGiftViewController>()> nimbleGiftPanel;
  std::function<std::shared_ptr<QVFlowerSendViewController>()> flowerSendPanel;
  std::function<std::shared_ptr<QVFlowerImageView>(const platform::ui::ImageRef& image, platform::ui::Size size)>
      flowerImageView;
  // A prompt bar from the layout "PromptBarPlayView".
  std::function<std::shared_ptr<PromptBarView>()> promptBar;
};

// ---- Follow, audience count and login success ------------------------------------------------------

// The audience tab's calls to the room screen.
class QVRoomInfoLiteViewControllerDelegate {
 public:
  virtual ~QVRoomInfoLiteViewControllerDelegate() = default;
  // The tab's follow button was pressed; the type is not read.
  virtual void receiveFollowRoomButtonPressedWithButtonType(int32_t /*type*/) {}
  // The audience list now holds `count` users.
  virtual void receiveUserListChangedWithCount(int64_t /*count*/) {}
};

// Told by the login hub once the user logged in there.
class LoginSuccessDelegate {
 public:
  virtual ~LoginSuccessDelegate() = default;
  virtual void userLoginSuccessDelegate() {}
};

// The login hub ("RemindLoginViewController") as the room screen sets it up; the remindLogin
// maker's screens implement it.
class RemindLoginViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
  virtual void setDelegate(std::weak_ptr<LoginSuccessDelegate> delegate) = 0;
};
