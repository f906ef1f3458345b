/*
 * Shows the guide pages again inside a screen of the navigation stack. Loading shrinks the view,
 * subscribes to the guide's closing announcement and then installs the guide as a child controller
 * with its view on top. The announcement leads to one exit, which detaches the child and pops the
 * screen.
 */
#include "account/settings/VersionInfoViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"
#include "screens/GuidePages.h"

namespace ui = platform::ui;

std::shared_ptr<VersionInfoViewController> VersionInfoViewController::make() {
  return std::make_shared<VersionInfoViewController>();
}

void VersionInfoViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  // The frame is settled before the guide goes in, because showGuidingPage() copies the view's
  // bounds. A view 480 high becomes 460 high, and the guide gets those 460.
  initBaseData();
  const std::weak_ptr<VersionInfoViewController> weak =
      std::static_pointer_cast<VersionInfoViewController>(shared_from_this());
  // Subscribed before the guide is shown, so an announcement made while it is being set up is not
  // missed. The capture is weak because the screen itself holds the observation's token.
  guideDismissed_ = platform::NotificationCenter::defaultCenter().observe(GuidePages::kDismissNotification, nullptr,
                                                                          [weak](const platform::Notification&) {
                                                                            if (const auto screen = weak.lock())
                                                                              screen->guidanceViewPageDismiss();
                                                                          });
  showGuidingPage();
}

void VersionInfoViewController::initBaseData() {
  ui::Rect frame = view()->frame();
  frame.origin.y = ui::Application::kStatusBarHeight;
  frame.size.height -= ui::Application::kStatusBarHeight;
  view()->setFrame(frame);
}

void VersionInfoViewController::showGuidingPage() {
  // The local name hides the class's own make(); this one is the factory held by GuidePages, and
  // it may be unset.
  const auto& make = GuidePages::shared().make;
  guidanceViewController_ = make ? make() : nullptr;
  if (!guidanceViewController_) return;
  addChildViewController(guidanceViewController_);
  const auto& guide = guidanceViewController_->view();
  // Bounds, not frame: the guide is placed in this view's own coordinates, and the frame's offset
  // below the status bar would push it down a second time.
  guide->setFrame(view()->bounds());
  // The stack lays the page over its whole area once pushed: the guide follows.
  guide->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  view()->addSubview(guidanceViewController_->view());
}

void VersionInfoViewController::guidanceViewPageDismiss() {
  if (guidanceViewController_) {
    // The guide takes its view away as it leaves; a guide closed otherwise goes with it here.
    if (guidanceViewController_->isViewLoaded()) guidanceViewController_->view()->removeFromSuperview();
    guidanceViewController_->removeFromParentViewController();
    guidanceViewController_.reset();
  }
  // Runs without a guide too, so the announcement closes the screen even when there is nothing to
  // detach.
  customPopViewControllerWithLevel(1, false);
}
