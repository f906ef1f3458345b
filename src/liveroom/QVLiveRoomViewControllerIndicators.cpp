// The room screen's chat panel display, the shutdown button shown while loading, the reminders,
// the audience tab's title and the lottery badge.
#include "foundation/KuvSkinManager.h"
#include "liveroom/LiveRoomScreenServices.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVRoomMicStatus.h"
#include "platform/Analytics.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/Window.h"
#include "roomkit/RoomActivities.h"
#include "screens/QVSlideSwitchView.h"

namespace ui = platform::ui;

namespace {

// Room under a board for the docked chat input.
constexpr double kDockedChatInputHeight = 76;
// The login reminder sits this far above the window's top.
constexpr double kReminderLift = 80;
// The tab whose title counts the audience.
constexpr std::size_t kAudienceTab = 2;

bool alertWindowIsKey() {
  const auto key = ui::Application::shared().keyWindow();
  return key && key->windowLevel() >= QVLiveRoomViewController::kAlertWindowLevel;
}

}  // namespace

// ---- Chat panel ------------------------------------------------------------------------------------

void QVLiveRoomViewController::loadChatViewController() {
  if (chatViewController_) return;
  chatViewController_ = makePanel(context_->panels->chatPanel, context_);
  if (!chatViewController_) return;
  addChildViewController(chatViewController_);
  chatViewController_->setDelegate(weakSelf());
  if (viewMainBackground_) {
    const auto bounds = viewMainBackground_->bounds();
    chatViewController_->view()->setFrame(ui::Rect{bounds.x(), bounds.height(), bounds.width(), bounds.height()});
    viewMainBackground_->addSubview(chatViewController_->view());
  }
  chatViewController_->setShadowTextFieldHidden(services_->isLogin());
}

void QVLiveRoomViewController::showChatPannelWithDisplayType(ChatPanelDisplay displayType, ReceiverSource pannelType) {
  if (!chatViewController_) return;
  chatViewController_->setControllerType(pannelType);
  isShowingChatView_ = true;
  chatViewController_->switchDisplayType(displayType);
}

void QVLiveRoomViewController::hideChatPannelWithDisplayType(ChatPanelDisplay displayType) {
  isShowingChatView_ = false;
  if (chatViewController_) chatViewController_->switchDisplayType(displayType);
}

void QVLiveRoomViewController::loadChatPannelDisplay() {
  const auto selected = selectedViewController_.lock();
  if (selected && (selected == publicChatWebViewController_ || selected == privateChatWebViewController_)) {
    hideChatPannelWithDisplayType(ChatPanelDisplay::kDocked);
    if (chatViewController_) chatViewController_->setControllerType(ReceiverSource::kChosenFromList);
  } else {
    hideChatPannelWithDisplayType(ChatPanelDisplay::kOutOfSight);
  }
}

// Hidden under a chat board the panel docks; on the other tabs it goes out of sight.
void QVLiveRoomViewController::chatPannelHideButtonDidSelected() { loadChatPannelDisplay(); }

void QVLiveRoomViewController::setSegmentContentHolderViewFrame() {
  hideChatPannelWithDisplayType(selectedTab_ <= 1 ? ChatPanelDisplay::kDocked : ChatPanelDisplay::kOutOfSight);
  layoutTabStripAboveInput(kDockedChatInputHeight);
}

// The chat input's own change: the strip makes room for it, and the input keeps the display it
// has (docking it here would close a face board or a voice bar the user has open).
void QVLiveRoomViewController::chatPannelUserSelectListShowWithHeight(float height) {
  layoutTabStripAboveInput(height);
}

void QVLiveRoomViewController::chatPannelUserSelectListTranslucentWithHeight(float height) {
  layoutTabStripAboveInput(height);
}

void QVLiveRoomViewController::layoutTabStripAboveInput(double inputHeight) {
  const bool onBoard = selectedTab_ <= 1;
  if (!viewChatBackground_ || !slideSwitchView_) return;
  const auto frame = slideSwitchView_->frame();
  const bool barShown = viewBottomControlBackground_ && !viewBottomControlBackground_->isHidden();
  const double below = onBoard ? inputHeight : barShown ? viewBottomControlBackground_->frame().height() : 0;
  slideSwitchView_->setFrame(ui::Rect{frame.x(), frame.y(), viewChatBackground_->frame().width(),
                                      viewChatBackground_->frame().height() - below});
}

void QVLiveRoomViewController::showBottomBarForTab(int index) {
  if (viewBottomControlBackground_) viewBottomControlBackground_->setHidden(index <= 1);
}

void QVLiveRoomViewController::raiseOwnButtons() {
  if (viewChatBackground_ && viewBottomControlBackground_) {
    viewChatBackground_->bringSubviewToFront(viewBottomControlBackground_.get());
  }
  if (!viewUserinfoOnMicBackground_) return;
  if (const auto gift = viewUserinfoOnMicBackground_->viewWithTag(kAnchorGiftButtonTag)) {
    viewUserinfoOnMicBackground_->bringSubviewToFront(gift.get());
  }
}

// ---- Rolling news ------------------------------------------------------------------------------------

void QVLiveRoomViewController::startRollingViewAnimation() {
  if (!rollingView_ || rollingView_->isAnimating() || !isVisible_ || !worldGiftInfoBackgroundView_) return;
  if (rollingView_->superview() != worldGiftInfoBackgroundView_) worldGiftInfoBackgroundView_->addSubview(rollingView_);
  rollingView_->startAnimationText();
}

void QVLiveRoomViewController::rollingNewsViewNoNews(int32_t value) {
  if (worldGiftInfoBackground_) worldGiftInfoBackground_->setHidden(value == -1);
}

// The view goes with its room: an in-place switch starts with a new one.
void QVLiveRoomViewController::releaseRollingView() {
  if (!rollingView_) return;
  rollingView_->stopAnimationText();
  rollingView_->setDelegate({});
  rollingView_->removeFromSuperview();
  rollingView_.reset();
}

// ---- Shutdown button and waiting indicator -------------------------------------------------------------

void QVLiveRoomViewController::showShutDownView() {
  if (!isViewLoaded() || view()->viewWithTag(static_cast<int>(kShutdownViewTag))) return;
  auto holder = std::make_shared<ui::View>(ui::Rect{274, 60, 46, 90});
  holder->setBackgroundColor(ui::Color::clear());
  holder->setTag(static_cast<int>(kShutdownViewTag));
  auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 46, 57});
  const auto& skin = KuvSkinManager::sharedManager();
  button->setBackgroundImage(skin.imageNamed("live_shutdown_button_loadingpage_noraml@2x"), ui::ControlStateNormal);
  button->setBackgroundImage(skin.imageNamed("live_shutdown_button_loadingpage_highlight@2x"),
                             ui::ControlStateHighlighted);
  button->addTarget(self(), "onClickedShutdownButton:", &QVLiveRoomViewController::onClickedShutdownButton,
                    ui::ControlEventTouchUpInside);
  holder->addSubview(button);
  view()->addSubview(holder);
}

void QVLiveRoomViewController::hideShutdownView() {
  if (!isViewLoaded()) return;
  if (auto holder = view()->viewWithTag(static_cast<int>(kShutdownViewTag))) holder->removeFromSuperview();
}

// The base screens' overlay covers the room while it loads, directly below the shutdown button,
// so the user can always leave.
void QVLiveRoomViewController::showWaitingIndicator() {
  if (!isViewLoaded()) return;
  showShutDownView();
  showWaitingHUDInView(view(), view()->viewWithTag(static_cast<int>(kShutdownViewTag)));
}

void QVLiveRoomViewController::hideWaitingIndicator() {
  waitingForRoom_ = false;
  hideWaitingHUD();
  hideShutdownView();
}

// ---- Login reminder -----------------------------------------------------------------------------------

void QVLiveRoomViewController::alertToLoginAfterOneMinit() {
  if (liveManager_->isAlertLoginShowed()) return;
  countDownTime_ = kLoginReminderSeconds;
  if (!services_->isLogin() && !isAlertViewAppear_ && services_->checkNetIsEnable()) {
    alertLoginTimer_ =
        platform::Timer::scheduledTimer(platform::seconds(kLoginReminderTickSeconds), true,
                                        platform::bindWeak(weakSelf(), &QVLiveRoomViewController::timerFireMethod));
  }
  isAlertViewAppear_ = true;
}

// The reminder comes only at the tick that reaches 0; a tick missed (keyboard up, an alert
// window key) drops it for this screen while the timer keeps ticking.
void QVLiveRoomViewController::timerFireMethod() {
  countDownTime_ -= static_cast<int32_t>(kLoginReminderTickSeconds);
  if (countDownTime_ != 0 || alertWindowIsKey()) return;
  if (chatViewController_ && chatViewController_->isChatKeyBoardShow()) return;
  showAlertLoginView();
  cleanAlertLoginView();
}

void QVLiveRoomViewController::showAlertLoginView() {
  alertToLoginView_ = CommandAlertView::create("客官抱歉,您还没有登录帐号哦...", std::nullopt, weakSelf(), 0);
  if (!alertToLoginView_) return;
  alertToLoginView_->setLeftButtonTitle("注册", std::nullopt, std::nullopt);
  alertToLoginView_->setRightButtonTitle("登录", std::nullopt, std::nullopt);
  alertToLoginView_->setRightButtonTitleBold(false);
  alertToLoginView_->enableTapDismiss(true);
  alertToLoginView_->show();
  // Raised by kReminderLift; after show(), which gives the alert the window's frame.
  auto frame = alertToLoginView_->frame();
  alertToLoginView_->setFrame(ui::Rect{frame.x(), -kReminderLift, frame.width(), frame.height()});
  liveManager_->setRoomIsAlertLoginShowed(true);
}

void QVLiveRoomViewController::cleanAlertLoginView() {
  if (alertLoginTimer_) alertLoginTimer_->invalidate();
  alertLoginTimer_.reset();
}

// ---- Guest and kick alerts -------------------------------------------------------------------------------

void QVLiveRoomViewController::showLoginAlert() {
  showAlert("温馨提示", std::string("客官抱歉,您还没有登录帐号哦..."), 0, kLoginAlert, std::nullopt, "登录/注册");
}

void QVLiveRoomViewController::showIsVisibleQVAlertView() {
  if (!needShowKickedAlertViewWhenAppear_) return;
  showAlert("温馨提示", kickedAlertMsgWhenAppear_, 0, static_cast<int32_t>(kickedAlertTagWhenAppear_), "确定",
            "了解详情");
}

// ---- Audience tab title and lottery badge ----------------------------------------------------------------

void QVLiveRoomViewController::loadSegmentButtonTitleWithUserNumber(int64_t count) {
  if (!slideSwitchView_) return;
  slideSwitchView_->setButtonTitleWithIndex(kAudienceTab,
                                            count < 1 ? std::string("观众") : "观众(" + std::to_string(count) + ")");
}

void QVLiveRoomViewController::receiveUserListChangedWithCount(int64_t count) {
  context_->viewModel->audienceCount.set(count);
  loadSegmentButtonTitleWithUserNumber(count);
}

void QVLiveRoomViewController::setHotBadgeImageViewShowState() {
  if (!hotImageView_) return;
  const auto& lottery = RoomActivities::shared().lotteryManager;
  hotImageView_->setHidden(!(lottery && lottery->isLotteryRoomOpen() && lottery->isShowBadgeState()));
}

void QVLiveRoomViewController::onReceivedLotteryBadgeStateNotification(const platform::Notification& /*n*/) {
  setHotBadgeImageViewShowState();
}
