// What the room screen does when the gift panel and the quick-gift button report.
#include "liveroom/QVLiveRoomViewController.h"
#include "platform/ui/Screen.h"

namespace ui = platform::ui;

namespace {

// The quick-gift button sits at the right edge, above the chat input; higher on a short screen.
constexpr double kNimbleButtonX = 270;
constexpr double kNimbleButtonWidth = 40;
constexpr double kNimbleButtonHeight = 48;
constexpr double kNimbleButtonYOnTallScreen = 440;
constexpr double kNimbleButtonYOnShortScreen = 350;
// A screen is tall when its height is more than 1.5 times its width.
constexpr double kTallScreenRatio = 1.5;

bool isTallScreen() {
  const auto size = ui::Screen::main().bounds();
  return size.width() > 0 && size.height() / size.width() > kTallScreenRatio;
}

}  // namespace

// ---- Gift panel ------------------------------------------------------------------------------------------

void QVLiveRoomViewController::giftViewHideButtonDidSelected() { onClickedGiftButton(); }

void QVLiveRoomViewController::giftViewAnimationDifFinished(bool visible) {
  if (!visible && giftViewController_ && giftViewController_->isViewLoaded()) {
    giftViewController_->view()->removeFromSuperview();
  }
}

void QVLiveRoomViewController::rechargeButtonPressed() { enterRechargePage(); }

void QVLiveRoomViewController::needLoginFirstWithGiftController() { showLoginAlert(); }

// A guest who taps a gift: the panel closes and the login reminder comes at once.
void QVLiveRoomViewController::giftItemDidClicked(bool loggedIn) {
  if (loggedIn) return;
  isShowingGiftView_ = false;
  if (giftViewController_) giftViewController_->animationContentViewWithVisibility(false);
  cleanAlertLoginView();
  showAlertLoginView();
}

// ---- Quick-gift button -----------------------------------------------------------------------------------

void QVLiveRoomViewController::loadNimbleGiftViewController() {
  if (nimbleGiftViewController_) return;
  nimbleGiftViewController_ = makePanel(context_->panels->nimbleGiftPanel, context_);
  if (!nimbleGiftViewController_) return;
  nimbleGiftViewController_->setDelegate(weakSelf());
  addChildViewController(nimbleGiftViewController_);
  const double y = isTallScreen() ? kNimbleButtonYOnTallScreen : kNimbleButtonYOnShortScreen;
  nimbleGiftViewController_->view()->setFrame(ui::Rect{kNimbleButtonX, y, kNimbleButtonWidth, kNimbleButtonHeight});
  if (viewMainBackground_) viewMainBackground_->addSubview(nimbleGiftViewController_->view());
}

void QVLiveRoomViewController::showNimbleGiftButtonForTab(int index) {
  if (nimbleGiftViewController_ && nimbleGiftViewController_->isViewLoaded()) {
    nimbleGiftViewController_->view()->setHidden(index >= 2);
  }
}

// The one-tap send goes through the gift panel, which stays out of sight below the chat panel.
void QVLiveRoomViewController::loadGiftViewControllerForNimbleGift() {
  loadGiftViewController();
  if (!giftViewController_) return;
  const auto panel = giftViewController_->view();
  panel->setFrame(ui::Rect{0, ui::Screen::main().bounds().height(), 0, 0});
  if (viewMainBackground_) {
    const bool chatPanelShown = chatViewController_ && chatViewController_->isViewLoaded() &&
                                chatViewController_->view()->superview() == viewMainBackground_;
    if (chatPanelShown) {
      viewMainBackground_->insertSubviewBelow(panel, chatViewController_->view().get());
    } else {
      viewMainBackground_->addSubview(panel);
    }
  }
  giftViewController_->setControllerType(ReceiverSource::kChosenFromList);
}

bool QVLiveRoomViewController::onReceivedNimbleGiftClick() {
  loadGiftViewControllerForNimbleGift();
  if (!giftViewController_) return false;
  if (nimbleGiftViewController_) nimbleGiftViewController_->setDelegate_QVGift(giftViewController_);
  isShowingGiftView_ = true;
  return true;
}

void QVLiveRoomViewController::onReceivedDefaultNimbleGiftClick() { onClickedGiftButton(); }

void QVLiveRoomViewController::sendGiftFromNimbleGiftComplete() { isNimbleGiftDidClick_ = true; }
