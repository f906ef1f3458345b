// The room screen's video area, the control overlay (top bar and performer panel) over it, the
// shadow of the room's content and the touch filter of the room's gestures.
#include <algorithm>
#include <array>
#include <string_view>

#include "liveroom/LiveRoomNotifications.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/PopTipView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Touch.h"

namespace ui = platform::ui;

// Every build of the views makes a new video area; the one of an earlier build goes first.
void QVLiveRoomViewController::addMediaPlayerView() {
  if (mediaViewController_) {
    if (mediaViewController_->isViewLoaded()) mediaViewController_->view()->removeFromSuperview();
    mediaViewController_->removeFromParentViewController();
    mediaViewController_.reset();
  }
  mediaObservers_.clear();
  mediaViewController_ = QVMediaPlayerViewController::create(liveManager_);
  if (!roomWeekRankListView_) {
    roomWeekRankListView_ = std::make_shared<ui::View>(ui::Rect{6, 50, 27, 0});
    roomWeekRankListView_->setBackgroundColor(ui::Color::clear());
  }
  addChildViewController(mediaViewController_);
  if (viewMediaBackground_) {
    mediaViewController_->view()->setFrame(viewMediaBackground_->bounds());
    // Under the overlay's top bar and performer panel.
    viewMediaBackground_->insertSubviewAt(mediaViewController_->view(), 0);
  }
  addFlowerSendView();
  if (viewMediaBackground_) {
    viewMediaBackground_->addSubview(roomWeekRankListView_);
    viewMediaBackground_->bringSubviewToFront(roomWeekRankListView_.get());
  }
  roomWeekRankListView_->setHidden(true);
  auto& center = platform::NotificationCenter::defaultCenter();
  const auto onMicChanged =
      platform::bindWeak(weakSelf(), &QVLiveRoomViewController::onReceivedCurrentUserOnMicChangedNotification);
  mediaObservers_.push_back(center.observe(QVLiveChangedLeftMicToCurrentNotificationName, nullptr, onMicChanged));
  mediaObservers_.push_back(center.observe(QVLiveChangedRightMicToCurrentNotificationName, nullptr, onMicChanged));
  mediaObservers_.push_back(
      center.observe(QVTapGestureNotificationName, nullptr,
                     platform::bindWeak(weakSelf(), &QVLiveRoomViewController::onReceivedQVTapGestureNotification)));
}

void QVLiveRoomViewController::onReceivedQVTapGestureNotification(const platform::Notification& /*n*/) {
  switchUserOnMicInfoPannel();
}

void QVLiveRoomViewController::switchUserOnMicInfoPannel() {
  if (isAnimatingForControlView_) return;
  isAnimatingForControlView_ = true;
  if (!isShowingOnMicUserInfoPannel_ && anchorInfoDisplayViewController_) {
    anchorInfoDisplayViewController_->updateFollowButtonTitleNeedRefreshUserInfo(false);
  }
  animationForControlViewWithSwitchNeeded(true);
}

void QVLiveRoomViewController::animationForControlViewWithSwitchNeeded(bool switching) {
  invalidateControlTimerIfNeeded();
  if (!viewTopControlBackground_ || !viewUserinfoOnMicBackground_) {
    isAnimatingForControlView_ = false;
    return;
  }
  const bool show = switching ? !isShowingOnMicUserInfoPannel_ : isShowingOnMicUserInfoPannel_;
  auto panel = viewUserinfoOnMicBackground_->frame();
  auto bar = viewTopControlBackground_->frame();
  const auto panelParent = viewUserinfoOnMicBackground_->superview();
  const double parentHeight = panelParent ? panelParent->bounds().height() : panel.y() + panel.height();
  double panelY = parentHeight;
  double barY = -bar.height();
  // The flower send view shows while the overlay is hidden.
  if (const auto& flowers = giftDisplay_->flowerSendViewController()) {
    if (show) {
      flowers->hidenFlowerView();
    } else {
      flowers->showFlowerView();
    }
  }
  if (show) {
    barY = 0;
    if (liveManager_->currentMicUserID()) {
      if (anchorInfoDisplayViewController_) anchorInfoDisplayViewController_->updateMicUserInfo();
      panelY = parentHeight - panel.height();
    }
  }
  if (panelParent) panelParent->bringSubviewToFront(viewUserinfoOnMicBackground_.get());
  if (mediaViewController_) mediaViewController_->setGuideArrowsShowed(show, kControlAnimationSeconds);
  const auto weak = weakSelf();
  ui::AnimationParams params;
  params.duration = kControlAnimationSeconds;
  params.completion = [weak, switching](bool /*finished*/) {
    auto self = weak.lock();
    if (!self) return;
    if (switching) self->isShowingOnMicUserInfoPannel_ = !self->isShowingOnMicUserInfoPannel_;
    self->isAnimatingForControlView_ = false;
    self->restartControlTimer();
  };
  const auto top = viewTopControlBackground_;
  const auto strip = viewUserinfoOnMicBackground_;
  ui::animate(params, [&] {
    top->setFrame(ui::Rect{bar.x(), barY, bar.width(), bar.height()});
    strip->setFrame(ui::Rect{panel.x(), panelY, panel.width(), panel.height()});
  });
}

void QVLiveRoomViewController::invalidateControlTimerIfNeeded() {
  if (controlTimer_) controlTimer_->invalidate();
  controlTimer_.reset();
}

void QVLiveRoomViewController::restartControlTimer() {
  invalidateControlTimerIfNeeded();
  // The timer switches the overlay, meant to hide it: armed while the overlay is hidden (a
  // performer strip or audience tab action) it would bring the overlay up five seconds later.
  if (!isShowingOnMicUserInfoPannel_) return;
  controlTimer_ = platform::Timer::scheduledTimer(platform::seconds(kControlTimerSeconds), false,
                                                  platform::bindWeak(weakSelf(), [](QVLiveRoomViewController& self) {
                                                    self.isAnimatingForControlView_ = true;
                                                    self.animationForControlViewWithSwitchNeeded(true);
                                                  }));
}

// ---- Shadow and touch filter -------------------------------------------------------------------------------

void QVLiveRoomViewController::drawShadows() {
  if (!viewMainBackground_) return;
  viewMainBackground_->setShadowPath(ui::Path::rect(viewMainBackground_->bounds()));
  viewMainBackground_->setShadowOpacity(0.75);
  viewMainBackground_->setShadowRadius(10);
  viewMainBackground_->setShadowColor(ui::Color::gray());
}

// The room's own gestures leave buttons, table cells, the chat panel's switch, the progress
// overlay and tip bubbles to themselves; a touch on the receiver pop list closes it. Views are
// told apart by the exact name of their class, so a subclass with a name of its own is not.
bool QVLiveRoomViewController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& /*recognizer*/,
                                                                   const ui::Touch& touch) {
  const auto touched = touch.view();
  if (!touched) return true;
  const std::string name = touched->className();
  if (name == QVChatViewController::kTargetTableViewClass) {
    if (chatViewController_) chatViewController_->hidePopTargetTableView();
    return false;
  }
  static const std::array<std::string_view, 6> kRefused = {"UITableViewCellContentView",
                                                           QVChatViewController::kChatSwitchButtonClass,
                                                           "UIControl",
                                                           "UIButton",
                                                           ui::ProgressHUD::kClassName,
                                                           ui::PopTipView::kClassName};
  return std::find(kRefused.begin(), kRefused.end(), name) == kRefused.end();
}
