/*
 * Shows the current daily activity in a zooming panel and reports which button the user pressed.
 * Texts and picture are read from the shared DailyActivity when the view loads, and the link and
 * tip when the action button is pressed. Both buttons first take the view away through leave() and
 * then call the delegate, which is held weakly and may be gone.
 */
#include "shell/daily/DailyActivityViewController.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/LayoutBindings.h"
#include "roomkit/DailyActivity.h"
#include "screens/AsyncImageView.h"

namespace ui = platform::ui;

DailyActivityViewController::DailyActivityViewController() : BaseUIViewController(kLayoutName) {}

const ui::LayoutBindings& DailyActivityViewController::layoutBindings() const {
  using C = DailyActivityViewController;
  // Built once and shared by all instances, so it holds member pointers and no object. The names
  // have to match those in the layout, and the base class's bindings are included so that its own
  // outlets still connect.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("contentView", &C::contentView_)
                                              .outlet("activetyView", &C::activetyView_)
                                              .outlet("cornerView", &C::cornerView_)
                                              .outlet("actionButton", &C::actionButton_)
                                              .action("clickToClose:", &C::clickToClose)
                                              .action("clickToReceiveGift:", &C::clickToReceiveGift);
  return table;
}

void DailyActivityViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  initBaseData();
}

void DailyActivityViewController::initBaseData() {
  const auto& source = DailyActivity::shared();
  // Either the outlet or the source may be missing; the panel then appears without that part.
  if (actionButton_ && source) actionButton_->setTitle(source->actionBtnTitle(), ui::ControlStateNormal);
  if (activetyView_ && source) activetyView_->loadImageByImageViewWithUrl(source->imgUrl(), true, true);
  if (!contentView_) return;
  // The animation holds its own reference to the panel, so it does not depend on this controller
  // staying alive.
  const auto panel = contentView_;
  // The small scale is set outside the animation block to give it a starting point: the panel
  // grows from 0.1 to 1.
  panel->setTransform(ui::AffineTransform::scale(kZoomFrom, kZoomFrom));
  ui::animate(kZoomSeconds, [panel] { panel->setTransform(ui::AffineTransform::scale(1, 1)); });
}

void DailyActivityViewController::leave() {
  if (contentView_) contentView_->setHidden(true);
  view()->removeFromSuperview();
  // Drag-back is turned on here for both buttons; a popup removed by its owner without a button
  // press does not pass through this method.
  setNavigationControllerDragEnabled(true);
}

void DailyActivityViewController::clickToClose(ui::Control& /*sender*/) {
  leave();
  if (const auto delegate = delegate_.lock()) delegate->didCloseDailyActivityPage();
}

void DailyActivityViewController::clickToReceiveGift(ui::Control& /*sender*/) {
  leave();
  const auto& source = DailyActivity::shared();
  // Keep this call last. DailyActivityPopup drops its reference to this controller inside the
  // callback, so members may be gone afterwards. The link and tip are passed as strings of their
  // own, not as references into the controller.
  if (const auto delegate = delegate_.lock()) {
    delegate->didClickActionBtnWithActionTips(source ? source->actionString() : "",
                                              source ? source->dailyDescription() : "");
  }
}
