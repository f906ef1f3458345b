#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/RequestItem.h"
#include "liveroom/LiveRoomDisconnectHandler.h"
#include "liveroom/QVRollingNewsView.h"
#include "liveroom/RoomChatLines.h"
#include "liveroom/RoomGiftDisplay.h"
#include "liveroom/RoomReconnector.h"
#include "liveroom/VoiceInputIndicator.h"
#include "platform/Notification.h"
#include "platform/ObserverToken.h"
#include "platform/ui/CustomAlertView.h"
#include "platform/ui/GestureRecognizer.h"
#include "roomkit/LoginHub.h"
#include "roomkit/RoomActivities.h"
#include "roomkit/RoomContext.h"
#include "roomkit/RoomPanelMaker.h"
#include "roomkit/UserPopView.h"
#include "screens/CleansOnBack.h"
#include "screens/CommandAlertView.h"
#include "screens/QVSlideSwitchViewDelegate.h"

namespace platform {
class Timer;
}
namespace platform::ui {
class ActivityIndicatorView;
class Button;
class Control;
class ImageView;
class Label;
}  // namespace platform::ui
class LiveRoomScreenServices;
class QVLiveManager;
class QVMediaPlayerViewController;
class QVSlideSwitchView;
class RoomFollowControl;
class QVRoomItem;
class SendMessageItem;
struct RankItem;
class UserItem;

// The screen of one live room: the video area on top, the tab strip of the public and private
// chat boards, the audience list and the "more" page below, and around them the chat input
// panel, the gift panels, the performer strip and the room's alerts. It does not talk to the
// chat server or the media engine: it sets its room on QVLiveManager, asks the room-query
// manager for the chat server and from then on reacts to the live room's notifications.
//
// The behaviour is split by concern: QVLiveRoomViewController.cpp (creation, views, entry,
// tabs, lifecycle), …Events.cpp (requests and room events), …Indicators.cpp (chat panel
// display, reminders), …Alerts.cpp (alert answers, leaving), …Controls.cpp (the video area and
// the control overlay over it), …Panels.cpp (the panels' callbacks, the login check,
// the week rank list). Concerns of their own are components the screen composes:
// QVMediaPlayerViewController (the video area), VoiceInputIndicator, RoomFollowControl (follow
// button and requests), RoomReconnector (connection failures, retries, the password prompt),
// RoomChatLines (the chat boards' lines, the welcome line and the private badge) and
// RoomGiftDisplay (gift, package-gift and flower animations); …Boards.cpp, …Follow.cpp and
// …Gifts.cpp are the screen's side of them.
//
// Main thread only: every handler hears notifications posted on the main thread, timers run on
// the main loop and requests answer there. Held by std::shared_ptr like every controller.
class QVLiveRoomViewController : public BaseUIViewController,
                                 public CommandAlertViewDelegate,
                                 public QVChatViewControllerDelegate,
                                 public QVLiveChatWebViewControllerDelegate,
                                 public QVSlideSwitchViewDelegate,
                                 public QVRollingNewsViewDelegate,
                                 public CleansOnBack,
                                 public LiveRoomDisconnectHandler,
                                 // Follow, audience title, lottery badge, recharge prompts.
                                 public QVRoomInfoLiteViewControllerDelegate,
                                 public QVActivityManager_RoomAlertDelegate,
                                 public platform::ui::CustomAlertViewDelegate,
                                 public LoginSuccessDelegate,
                                 public RemindLoginViewControllerDelegate,

                                 // Voice input, song requests, user pop-up and the "more" tab.
                                 public QVRoomTabMoreInfoViewControllerDelegate,
                                 public QVLivePopViewDelegate,
                                 public QVRequestSongViewControllerDelegate,
                                 public platform::ui::GestureRecognizerDelegate,
                                 public QVAnchorInfoDispalyViewControllerDelegate,

                                 // Gift panel delegate, quick gift, flowers and prompt bar.
                                 public QVGiftViewControllerDelegate,
                                 public QVNimbleGiftViewControllerDelegate {
 public:
  // The control overlay hides itself this long after it was shown; its moves take kControlAnimationSeconds.
  static constexpr double kControlTimerSeconds = 5.0;
  static constexpr double kControlAnimationSeconds = 0.3;
  // A key window at this level or above lies over the application's normal alerts.
  static constexpr double kAlertWindowLevel = 1996.0;
  // Alert tags.
  enum AlertTag : int32_t {
    kDisconnectAlert = RoomReconnector::kDisconnectAlert,
    kPasswordAlert = RoomReconnector::kPasswordAlert,
    kLoginAlert = 404,
    kRechargeAlert = 405,
    kMobileNetworkAlert = 406,
    kGuestLimitedAlert = RoomReconnector::kGuestLimitedAlert,
    kRedDiamondAlert = 408,
    kSystemNoticeAlert = 409,
    kServiceRoomAlert = 410,
    kGuestsFullAlert = 412,
    kKickedAlert = 413,
    kMutedAlert = 415,
  };
  // Disconnect types.
  enum DisconnectType : int32_t {
    kConnectionLost = RoomReconnector::kConnectionLost,
    kPasswordNeeded = RoomReconnector::kPasswordNeeded,
    kGuestsRefused = RoomReconnector::kGuestsRefused,
    kNoChatServer = RoomReconnector::kNoChatServer,
  };
  // Usage-log actions.
  static constexpr int32_t kStayLogAction = 30000001;
  static constexpr int32_t kGiftLogAction = RoomGiftDisplay::kGiftLogAction;
  static constexpr int32_t kMediaInfoFailLogAction = RoomReconnector::kMediaInfoFailLogAction;
  static constexpr char kServiceRoomId[] = "205811";
  static constexpr char kServiceRoomName[] = "房间增值服务咨询室";
  static constexpr int kTabCount = 4;
  // The shutdown button shown while the room loads.
  static constexpr int64_t kShutdownViewTag = 12001;
  // Login reminder: a tick every 5 s, the reminder after 60 s.
  static constexpr double kLoginReminderTickSeconds = 5.0;
  static constexpr int32_t kLoginReminderSeconds = 60;
  // Retries of types 1 and 4 (RoomReconnector).
  static constexpr double kFirstRetryDelaySeconds = RoomReconnector::kFirstRetryDelaySeconds;
  static constexpr double kMaxRetryDelaySeconds = RoomReconnector::kMaxRetryDelaySeconds;
  static constexpr int32_t kRetriesBeforeAlert = RoomReconnector::kRetriesBeforeAlert;

  // `services` null: the real subsystems; `liveManager` null: QVLiveManager::manager().
  static std::shared_ptr<QVLiveRoomViewController> make(const std::shared_ptr<QVRoomItem>& roomItem,
                                                        const std::optional<std::string>& targetMicUserID,
                                                        std::shared_ptr<QVLiveManager> liveManager = nullptr,
                                                        std::shared_ptr<LiveRoomScreenServices> services = nullptr);
  // The same, then the number of screens to pop together when the room is left.
  static std::shared_ptr<QVLiveRoomViewController> make(const std::shared_ptr<QVRoomItem>& roomItem,
                                                        const std::optional<std::string>& targetMicUserID,
                                                        int32_t popLayer,
                                                        std::shared_ptr<QVLiveManager> liveManager = nullptr,
                                                        std::shared_ptr<LiveRoomScreenServices> services = nullptr);
  // Installs make() as the base screens' room-screen hook.
  static void installAsLiveRoomScreenMaker();

  QVLiveRoomViewController(std::shared_ptr<QVLiveManager> liveManager,
                           std::shared_ptr<LiveRoomScreenServices> services);
  ~QVLiveRoomViewController() override;
  std::string className() const override { return "QVLiveRoomViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  // ---- Lifecycle -------------------------------------------------------------------------------
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidUnload() override;

  // ---- Room change and loading -----------------------------------------------------------------
  void loadingPushNotificationRoomItem(const std::shared_ptr<QVRoomItem>& item);
  void loadingServiceCenterRoom();
  void initRequests();
  void clean();
  void setIsFromRechargeFailed(bool on) { isFromRechargeFailed_ = on; }

  // ---- Tabs --------------------------------------------------------------------------------------
  void tabSelectedWithIndex(int index);
  [[nodiscard]] bool isSelectedViewController(const std::shared_ptr<platform::ui::ViewController>& child) const;
  // The child of tab `index`, null outside 0..3.
  [[nodiscard]] std::shared_ptr<platform::ui::ViewController> viewOfTab(int index) const;
  [[nodiscard]] std::shared_ptr<QVSlideSwitchView> slideSwitchView() const { return slideSwitchView_; }
  // The tab strip's delegate.
  std::size_t numberOfTab(QVSlideSwitchView& view) override;
  std::shared_ptr<platform::ui::ViewController> viewOfTab(QVSlideSwitchView& view, std::size_t index) override;
  void didselectTab(QVSlideSwitchView& view, std::size_t index) override;
  void didselectSameTab(QVSlideSwitchView& view, std::size_t index) override;

  // ---- Rolling world-gift news -------------------------------------------------------------------
  void startRollingViewAnimation();
  [[nodiscard]] std::shared_ptr<QVRollingNewsView> rollingView() const { return rollingView_; }
  void rollingNewsViewNoNews(int32_t value) override;

  // ---- Connection failures, passwords, leaving ---------------------------------------------------
  void dealDisconnectFromSrvWithType(int32_t type, const std::optional<std::string>& msg) override;
  void onClickedShutdownButton();
  // Leaves the room (players, connection, stay log) without popping.
  void closeRoom();
  void closeliveRoomInLoginView() override;
  void onClickedBackButton() { onClickedShutdownButton(); }
  void cleanOnBack() override { onClickedShutdownButton(); }
  void showDisconnectAlertWithMsg(const std::optional<std::string>& msg);

  // ---- Display ------------------------------------------------------------------------------------
  void showLoginAlert();
  void showGuestLoginLimitedAlertIfNeeded();
  void loadNewMessageAlertViewWithHidden(bool hidden);
  void loadRoomFollowButtonDisplayWithStatus(int32_t status);
  void showShutDownView();
  void hideShutdownView();
  void loadChatViewController();
  void showChatPannelWithDisplayType(ChatPanelDisplay displayType, ReceiverSource pannelType);
  void hideChatPannelWithDisplayType(ChatPanelDisplay displayType);
  void loadChatPannelDisplay();

  // ---- Control overlay over the video ----------------------------------------------------------
  void switchUserOnMicInfoPannel();
  void animationForControlViewWithSwitchNeeded(bool switching);
  void restartControlTimer();
  [[nodiscard]] bool isShowingOnMicUserInfoPannel() const { return isShowingOnMicUserInfoPannel_; }
  [[nodiscard]] std::shared_ptr<QVMediaPlayerViewController> mediaViewController() const {
    return mediaViewController_;
  }
  [[nodiscard]] std::shared_ptr<platform::ui::View> viewTopControlBackground() const {
    return viewTopControlBackground_;
  }

  // ---- Gift animations (RoomGiftDisplay) ---------------------------------------------------------
  // The counts of an ordinary gift that are drawn as a shape of icons.
  static const std::vector<std::string>& comparedRatedGiftNumber();
  void playAnimationWithGiftID(const std::string& giftId, int32_t playCount, const std::string& srcUserID,
                               const std::string& srcUserName);
  void addNeedToPlayGiftWithPlayItem(const PlayItem& item);
  void puzzlePlayFinished();
  [[nodiscard]] std::shared_ptr<AnimationPlayManager> animationPlayManager() const;
  void setIsShowingGiftView(bool on) { isShowingGiftView_ = on; }

  // ---- Chat lines, panel callbacks, login check -------------------------------------------------
  void showChatMessageWithSendMessageItem(const std::shared_ptr<const SendMessageItem>& item);
  // A guest is asked to log in (alert 404); nobody may aim an action at themselves.
  [[nodiscard]] bool canContinueForLoginStatus(const std::shared_ptr<const UserItem>& target);
  void onClickedGiftButton();
  // The same from a button: the bottom bar's (tag 701) and the performer panel's (702) are counted.
  static constexpr int kBottomGiftButtonTag = 701;
  static constexpr int kAnchorGiftButtonTag = 702;
  void onClickedGiftButton(platform::ui::Control& sender);
  void onClickedGiftButtonOnUserPannel();
  void onClickedInputButton();
  void refreshUserRankPkStateWithItem(const std::shared_ptr<const UserItem>& user) override;
  [[nodiscard]] std::shared_ptr<platform::ui::View> roomWeekRankListView() const { return roomWeekRankListView_; }
  void webChatPageWithTipsMessage(const std::string& text) override;
  void webChatPageLoginNeeded() override;
  void webChatPageClickToShowGiftBroad() override;
  void chatPannelAnimationFinished() override;
  void giftPannelDidSelected() override;
  void needLoginFirstWithChatController() override;
  void shadowTextFieldDidSelected() override;

  // ---- Nobility, recharge and service entries (…Entries.cpp) -----------------------------------
  static constexpr char kServiceMessage[] = "我充值遇到了问题，请帮我解决一下。";
  void onRedDiamondBtnClicked() override;
  void onClickedShowNobilityInfoViewNormal();
  void onClickedShowNobilityInfoViewWithTwoPopLevel();
  void onRechargeBtnClicked() override;
  void enterRechargePage() override;
  void enterRechargePageWithKuvCoins(const std::string& amount);
  void onServiceBtnClicked() override;
  void privateChatToService();
  // A service account: a user id of exactly 5 characters beginning with "20".
  static bool isServiceAccount(const std::optional<std::string>& userId);

  // ---- Alert and panel delegates ---------------------------------------------------------------
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;
  void commandAlertView(CommandAlertView& alert, int64_t willDismissWithButtonIndex) override;
  void commandAlertDidDismissWithAlert(CommandAlertView& alert) override;
  void chatPannelHideButtonDidSelected() override;
  // The chat input's receiver strip showing (or fading) takes `height` under the tab strip.
  void chatPannelUserSelectListShowWithHeight(float height) override;
  void chatPannelUserSelectListTranslucentWithHeight(float height) override;

  // ---- Read by panels and tests ------------------------------------------------------------------
  // What the panels are made with: the room's actions, view model and the run's makers.
  [[nodiscard]] const std::shared_ptr<RoomContext>& roomContext() const { return context_; }
  [[nodiscard]] const std::shared_ptr<QVRoomItem>& roomItem() const { return roomItem_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> viewMainBackground() const override { return viewMainBackground_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> viewChatBackground() const override { return viewChatBackground_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> viewMediaBackground() const { return viewMediaBackground_; }
  [[nodiscard]] std::shared_ptr<platform::ui::View> viewBottomControlBackground() const {
    return viewBottomControlBackground_;
  }
  [[nodiscard]] std::shared_ptr<platform::ui::Label> roomNameLabel() const { return roomNameLabel_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> privateNewMessageAlertView() const {
    return privateNewMessageAlertView_;
  }
  [[nodiscard]] std::shared_ptr<QVChatViewController> chatViewController() const { return chatViewController_; }
  [[nodiscard]] std::shared_ptr<QVLiveChatWebViewController> publicChatWebViewController() const {
    return publicChatWebViewController_;
  }
  [[nodiscard]] std::shared_ptr<QVLiveChatWebViewController> privateChatWebViewController() const {
    return privateChatWebViewController_;
  }
  [[nodiscard]] std::shared_ptr<QVRoomInfoLiteViewController> roomInfoLiteViewController() const {
    return roomInfoLiteViewController_;
  }
  [[nodiscard]] std::shared_ptr<QVRoomTabMoreInfoViewController> roomTabMoreInfoViewController() const {
    return roomTabMoreInfoViewController_;
  }
  [[nodiscard]] std::shared_ptr<QVAnchorInfoDispalyViewController> anchorInfoDisplayViewController() const {
    return anchorInfoDisplayViewController_;
  }
  [[nodiscard]] std::shared_ptr<QVGiftViewController> giftViewController() const { return giftViewController_; }
  [[nodiscard]] std::shared_ptr<platform::ui::ViewController> selectedViewController() const {
    return selectedViewController_.lock();
  }
  [[nodiscard]] std::shared_ptr<CommandAlertView> currentAlertView() const { return reconnector_->currentAlertView(); }
  [[nodiscard]] int32_t roomFollowedStatus() const;
  [[nodiscard]] int32_t roomButtonStatus() const;
  [[nodiscard]] int32_t connectRetryCount() const { return reconnector_->connectRetryCount(); }
  [[nodiscard]] int32_t layer() const { return layer_; }
  [[nodiscard]] bool isVisible() const { return isVisible_; }
  [[nodiscard]] bool isShowingChatView() const { return isShowingChatView_; }

  // ---- Follow, audience title, lottery badge, recharge prompts (…Follow.cpp, …Prompts.cpp) ----
  // The follow button: busy, then unfollow when the user follows the room, else follow.
  void onClickedRoomFollowButton();
  void sendFollowRoomRequest();
  void sendUnfollowRoomRequest();
  // Title of the audience tab: "观众", or "观众(<count>)" from 1 on.
  void loadSegmentButtonTitleWithUserNumber(int64_t count);
  // The lottery badge shows while the room lottery is open and its badge not cleared today.
  void setHotBadgeImageViewShowState();
  // 0 the recharge page, any other the recharge page for the missing amount.
  void tapAlertJumpToRechargeViewControllerWithType(int32_t type);
  void receiveFollowRoomButtonPressedWithButtonType(RoomFollowState type) override;
  void receiveUserListChangedWithCount(int64_t count) override;
  void rechargeNormalNoImageAlertView() override;
  void rechargeNormalWithImageAlertView() override;
  void rechargeAlertViewTypeLimitNoImageAlertView() override;
  void rechargeAlertViewTypeLimitWithImageAlertView() override;
  void customAlertViewDidDismiss(platform::ui::CustomAlertView& alert) override;
  void userLoginSuccessDelegate() override;
  [[nodiscard]] std::shared_ptr<platform::ui::ImageView> hotImageView() const { return hotImageView_; }
  [[nodiscard]] std::shared_ptr<platform::ui::Button> followRoomButton() const;
  [[nodiscard]] std::shared_ptr<platform::ui::ActivityIndicatorView> followRoomIndicatorView() const;
  [[nodiscard]] bool customAlertViewAppear() const { return customAlertViewAppear_; }
  [[nodiscard]] int32_t jumpToRechargeViewControllerType() const { return jumpToRechargeViewControllerType_; }

  // ---- Voice input, song requests, user pop-up and the "more" tab -------------------------------
  // Voice-input indicator stages (VoiceInputIndicator).
  static constexpr int32_t kVoiceEnded = VoiceInputIndicator::kEnded;
  static constexpr int32_t kVoicePreparing = VoiceInputIndicator::kPreparing;
  static constexpr int32_t kVoiceCollecting = VoiceInputIndicator::kCollecting;
  static constexpr int32_t kVoiceAnalyzing = VoiceInputIndicator::kAnalyzing;
  static constexpr double kVoiceWaitStepSeconds = VoiceInputIndicator::kWaitStepSeconds;
  // The song-request room line written on the public board.
  static constexpr int32_t kRequestSongLineType = 13;
  // The indicator's stage over the chat area; the seconds left while recording.
  void setVoiceInputDisplayWithType(int32_t type, std::optional<int32_t> secondsLeft);
  [[nodiscard]] std::shared_ptr<platform::ui::View> voiceInputHUDHolderView() const;
  [[nodiscard]] bool isVoiceWaitIconRotating() const;
  void chatMessageDidSent(const std::shared_ptr<SendMessageItem>& item) override;
  void voiceCollectWillPrepareWithController() override;
  void voiceCollectWillCollectWithController(int32_t secondsLeft) override;
  void voiceCollectWillAnalyzeWithController() override;
  void voiceCollectEndWithController() override;
  void voiceAnalyzeErrorWithController() override;
  void onClickedChatButtonOnUserPannel();
  void showGiftViewWith(const std::shared_ptr<const UserItem>& user);
  void showTextViewWith(const std::shared_ptr<const UserItem>& user);
  // The audience tab's user actions: the user joins the contacts, the panel opens for them.
  void receiveSendGiftActionToUser(const std::shared_ptr<const UserItem>& user) override;
  void receiveSendTxtActionToUser(const std::shared_ptr<const UserItem>& user) override;
  void clickToshowLoginPage() override;
  void onFanslistBtnClicked() override {}
  void onRequestSongBtnClicked() override;
  void webChatPageRequestSongBtnClicked() override;
  void onRechargeButtonPressedWithRequestSongViewController() override;
  void onRequestSongFinishedWithRequestSongViewController() override;
  void onLackOfChargeWithRequestSongViewController() override;
  [[nodiscard]] std::shared_ptr<QVRequestSongViewController> requestSongViewController() const {
    return requestSongViewController_;
  }
  void drawShadows();
  void didClickedSendGiftButton(const std::shared_ptr<const UserItem>& user) override;
  void didClickedSendTextButton(const std::shared_ptr<const UserItem>& user) override;
  bool updateUserSelecteInfoIfNeed() override;
  bool needStartTimer() override;
  bool needShowfocusOrCancelFollowAnchorSuccessInfomationWithTips(const std::string& text) override;
  bool gestureRecognizerShouldReceiveTouch(platform::ui::GestureRecognizer& recognizer,
                                           const platform::ui::Touch& touch) override;

  // ---- Gift panel delegate, quick gift, flowers and prompt bar ---------------------------------
  // Package gifts (RoomGiftDisplay): the counts of a package gift drawn as a shape of icons.
  static const std::vector<std::string>& ratedPackageGiftNumber();
  // The user's own package gift of an ordinary count flies its icon.
  void playDailyGiftAnimationWithGiftID(const std::string& itemId);
  // Gift panel (…GiftPanels.cpp).
  void giftViewHideButtonDidSelected() override;
  void giftViewAnimationDifFinished(bool visible) override;
  void rechargeButtonPressed() override;
  void needLoginFirstWithGiftController() override;
  void giftItemDidClicked(bool loggedIn) override;
  // Quick-gift button (…GiftPanels.cpp).
  bool onReceivedNimbleGiftClick() override;
  void onReceivedDefaultNimbleGiftClick() override;
  void sendGiftFromNimbleGiftComplete() override;
  [[nodiscard]] std::shared_ptr<QVNimbleGiftViewController> nimbleGiftViewController() const {
    return nimbleGiftViewController_;
  }
  [[nodiscard]] bool isShowingGiftView() const { return isShowingGiftView_; }
  [[nodiscard]] bool isNimbleGiftDidClick() const { return isNimbleGiftDidClick_; }
  // Flowers (RoomGiftDisplay).
  void addFlowerSendView();
  bool presentAnimationRecieveSendFlower();
  bool sendingflowerNumberInfomationWithTips(const std::string& text);
  void startSendAnimationWithImage(const platform::ui::ImageRef& image);
  void flowerAnimationDidFinished();
  [[nodiscard]] std::shared_ptr<QVFlowerSendViewController> flowerSendViewController() const;
  // Prompt bar (RoomGiftDisplay).
  [[nodiscard]] std::shared_ptr<PromptBarView> promptBarView() const;

 private:
  [[nodiscard]] std::shared_ptr<QVLiveRoomViewController> self() {
    return std::static_pointer_cast<QVLiveRoomViewController>(shared_from_this());
  }
  [[nodiscard]] std::weak_ptr<QVLiveRoomViewController> weakSelf() { return self(); }
  using Handler = void (QVLiveRoomViewController::*)(const platform::Notification&);

  // Creation and room change.
  void commentInit(const std::shared_ptr<QVRoomItem>& item, const std::optional<std::string>& targetMicUserID);
  // The room the screen shows, published in the room's view model.
  void setRoom(const std::shared_ptr<QVRoomItem>& item);
  void publishRoom();
  void takeOverFromPreviousRoom(const std::string& newRoomId);
  void switchInPlace(const std::shared_ptr<QVRoomItem>& item);
  void qvRoomViewControllerLoadView();
  void initViews();
  [[nodiscard]] bool need3GModeAlert() const;
  void startRoomRequests();
  void showEnterLiveRoomIn3GModeAlert();
  void buildTabs();
  void creatSlideSwitchViewWithTitleArray(const std::vector<std::string>& titles);
  void onReceivedGotPresentItemNotification(const platform::Notification& n);
  void releaseRollingView();
  void scrollVideoToValidMicUser();

  // Requests and room events (…Events.cpp).
  void addNotification();
  void observe(const char* name, Handler handler);
  void sendRoomNameRequest();
  void sendRoomInfoRequest();
  void sendCasAddrRequest();
  void requestRoomNameSuccess(const ResponsePtr& response);
  void requestRoomInfoSuccess(const ResponsePtr& response);
  void requestCasAddrSuccess(const platform::Notification& n);
  void requestCasAddrFailed(const platform::Notification& n);
  void onReceivedGotUserStatusChangedNotification(const platform::Notification& n);
  void onReceivedGotQVLiveGotMicUsersNotification(const platform::Notification& n);
  void onReceivedCurrentUserOnMicChangedNotification(const platform::Notification& n);
  void onReceivedQVLiveVideoTypeCountChangedNotification(const platform::Notification& n);
  void onReceivedChatModeNeedChange(const platform::Notification& n);
  void onReceivedCASLoginNotification(const platform::Notification& n);
  void onReceivedRecoverCurrentPlay(const platform::Notification& n);
  void onReceivedGoToLoginControllerNotification(const platform::Notification& n);
  void onReceivedReopenCASNotification(const platform::Notification& n);
  void onReceivedUserloginSuccessNotification(const platform::Notification& n);
  void onReceiveSendDailyGiftFailNotice(const platform::Notification& n);
  void loadLiteRoomControllerFollowRoomBtnType();

  // Indicators and reminders (…Indicators.cpp).
  void alertToLoginAfterOneMinit();
  void timerFireMethod();
  void showAlertLoginView();
  void cleanAlertLoginView();
  void showIsVisibleQVAlertView();
  void setSegmentContentHolderViewFrame();
  // The tab strip over the whole chat area but `inputHeight` for the docked input on a board tab,
  // or the bottom bar on the other tabs.
  void layoutTabStripAboveInput(double inputHeight);
  // The bottom bar (talk, gifts) shows where the docked chat input does not: on the audience and
  // "more" tabs.
  void showBottomBarForTab(int index);
  // The bar and the performer panel's gift button above the strips made over them in code.
  void raiseOwnButtons();
  void showWaitingIndicator();
  void hideWaitingIndicator();

  // Video area and control overlay (…Controls.cpp).
  void addMediaPlayerView();
  void onReceivedQVTapGestureNotification(const platform::Notification& n);
  void invalidateControlTimerIfNeeded();

  // The gifts shown over the room (…Gifts.cpp).
  [[nodiscard]] std::shared_ptr<RoomGiftDisplay> makeGiftDisplay();
  std::shared_ptr<RoomGiftDisplay> giftDisplay_;

  // Panel callbacks (…Panels.cpp).
  void loadGiftViewController();
  void configRankViewWithList(const std::vector<RankItem>& list);

  // Failures, alerts, leaving (…Alerts.cpp).
  [[nodiscard]] std::shared_ptr<RoomReconnector> makeReconnector();
  [[nodiscard]] bool roomScreenIsOnTop() const;
  void leaveFromAlert();
  void showLoginPage();
  void logStay(const std::string& roomId);
  std::shared_ptr<CommandAlertView> showAlert(const std::string& title, const std::optional<std::string>& message,
                                              int32_t type, int32_t tag, std::optional<std::string> left = std::nullopt,
                                              std::optional<std::string> right = std::nullopt);

  const std::shared_ptr<QVLiveManager> liveManager_;
  const std::shared_ptr<LiveRoomScreenServices> services_;
  std::shared_ptr<RoomContext> context_;
  std::shared_ptr<QVRoomItem> roomItem_;
  std::optional<std::string> targetMicUserID_;
  int32_t layer_ = 0;
  bool isFromRechargeFailed_ = false;
  // The room's requests went out and the chat server has not let the user in yet.
  bool waitingForRoom_ = false;
  // The user is asked whether to enter over the mobile network (alert 406).
  bool askingMobileNetwork_ = false;
  std::vector<platform::ObserverToken> observers_;
  platform::ObserverToken reopenObserver_;

  // Children.
  std::shared_ptr<QVMediaPlayerViewController> mediaViewController_;
  std::vector<platform::ObserverToken> mediaObservers_;
  std::shared_ptr<QVChatViewController> chatViewController_;
  std::shared_ptr<QVLiveChatWebViewController> publicChatWebViewController_;
  std::shared_ptr<QVLiveChatWebViewController> privateChatWebViewController_;
  std::shared_ptr<QVRoomInfoLiteViewController> roomInfoLiteViewController_;
  std::shared_ptr<QVRoomTabMoreInfoViewController> roomTabMoreInfoViewController_;
  std::shared_ptr<QVAnchorInfoDispalyViewController> anchorInfoDisplayViewController_;
  std::shared_ptr<QVGiftViewController> giftViewController_;
  std::array<std::shared_ptr<platform::ui::ViewController>, kTabCount> controllerArray_{};
  std::weak_ptr<platform::ui::ViewController> selectedViewController_;
  int selectedTab_ = 0;

  // Outlets of the layout file.
  std::shared_ptr<platform::ui::View> viewMainBackground_;
  std::shared_ptr<platform::ui::View> viewMediaBackground_;
  std::shared_ptr<platform::ui::View> viewTopControlBackground_;
  std::shared_ptr<platform::ui::View> viewUserinfoOnMicBackground_;
  std::shared_ptr<platform::ui::View> viewChatBackground_;
  std::shared_ptr<platform::ui::View> worldGiftInfoBackgroundView_;
  std::shared_ptr<platform::ui::View> worldGiftInfoBackground_;
  std::shared_ptr<QVSlideSwitchView> slideSwitchView_;
  std::shared_ptr<QVRollingNewsView> rollingView_;
  std::shared_ptr<platform::ui::Button> buttonBack_;
  std::shared_ptr<platform::ui::Button> buttonShutDown_;
  std::shared_ptr<platform::ui::Button> followRoomButton_;
  std::shared_ptr<platform::ui::Label> roomNameLabel_;
  std::shared_ptr<platform::ui::Button> privateNewMessageAlertView_;
  std::shared_ptr<platform::ui::View> viewBottomControlBackground_;

  // The chat boards' lines and the private badge (…Boards.cpp).
  [[nodiscard]] std::shared_ptr<RoomChatLines> makeChatLines();
  // System messages 9 and 10: alert 413 or 415, remembered until answered; the chat panel docks.
  void showSanctionAlert(RoomChatLines::Sanction sanction, const std::string& text);
  std::shared_ptr<RoomChatLines> chatLines_;

  // Alerts.
  std::shared_ptr<CommandAlertView> alertToLoginView_;
  // Connection failures and their alerts.
  std::shared_ptr<RoomReconnector> reconnector_;
  std::shared_ptr<CommandAlertView> manageraUserAlert_;
  bool needShowKickedAlertViewWhenAppear_ = false;
  std::string kickedAlertMsgWhenAppear_;
  int64_t kickedAlertTagWhenAppear_ = 0;

  std::shared_ptr<platform::ui::View> roomWeekRankListView_;

  // Timers.
  std::shared_ptr<platform::Timer> alertLoginTimer_;
  std::shared_ptr<platform::Timer> controlTimer_;
  int32_t countDownTime_ = kLoginReminderSeconds;

  // Flags and counters.
  bool isVisible_ = false;
  bool isShowingChatView_ = false;
  bool isShowingGiftView_ = false;
  bool isShowingOnMicUserInfoPannel_ = false;
  bool isAnimatingForControlView_ = false;
  bool isAlertViewAppear_ = false;
  bool isShowUserFullAlert_ = false;
  int32_t alertViewPosition_ = 0;

  // Follow, audience title, lottery badge, recharge prompts.
  [[nodiscard]] std::shared_ptr<RoomFollowControl> makeFollowControl();
  std::shared_ptr<RoomFollowControl> followControl_;
  void onReceiveInsufficientFundNotification(const platform::Notification& n);
  void onReceivedLotteryBadgeStateNotification(const platform::Notification& n);
  void showRechargeTextPrompt(int32_t jumpType);
  void showRechargePicturePrompt(int32_t kind, int32_t jumpType);
  std::shared_ptr<platform::ui::ImageView> hotImageView_;
  // A recharge prompt with a picture is on screen.
  bool customAlertViewAppear_ = false;
  // What the recharge prompt's "立即充值" opens: 0 the recharge page, 1 the page for the missing amount.
  int32_t jumpToRechargeViewControllerType_ = 0;

  // Voice input, song requests, user pop-up and the "more" tab.
  void loadRequestSongLayoutWithRoomItem(const QVRoomItem& item);
  void selectTabShowingIt(int index);
  std::shared_ptr<QVRequestSongViewController> requestSongViewController_;
  const std::shared_ptr<VoiceInputIndicator> voiceIndicator_ = VoiceInputIndicator::make();
  bool isFirstShowingOnMicInfoPannel_ = true;

  // Gift panel delegate, quick gift, flowers and prompt bar.
  void loadNimbleGiftViewController();
  void loadGiftViewControllerForNimbleGift();
  // The quick-gift button shows on the chat-board tabs only.
  void showNimbleGiftButtonForTab(int index);

  std::shared_ptr<QVNimbleGiftViewController> nimbleGiftViewController_;
  bool isNimbleGiftDidClick_ = false;
};
