/*
 * Builds a pop from its layout, fills in the user's name and carries it from fade-in to removal.
 * Once it has a parent it lays a clear dismiss button under itself there; a tap on that or on
 * either action button goes through removeAnimated(), which takes both views out before the
 * action's own step runs. The pop refers weakly to the dismiss button and the delegate, so a
 * delegate that has gone is simply skipped.
 */
#include "roomchat/boards/QVLivePopView.h"

#include "dataservice/UserItem.h"
#include "platform/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutLoader.h"
#include "platform/ui/Screen.h"

namespace ui = platform::ui;

std::shared_ptr<QVLivePopView> QVLivePopView::initWithLeftPoint(double x, double y,
                                                                std::shared_ptr<const UserItem> user) {
  auto pop = std::make_shared<QVLivePopView>();
  ui::LayoutOwner owner;
  owner.view = pop;
  const auto loaded = ui::LayoutLoader::load(kLayoutName, owner, layoutBindings());
  if (!loaded.ok()) {
    platform::Log::error("%s", loaded.error.c_str());
    return nullptr;
  }
  const auto size = pop->frame().size;
  // Only the size comes from the layout. A point at y = 400 puts the top edge at 267.
  pop->setFrame(ui::Rect{x, y - kRaise, size.width, size.height});
  pop->item_ = std::move(user);
  // The user is set after the layout was loaded, so the label has to be filled once more here.
  pop->layoutSubviews();
  return pop;
}

const ui::LayoutBindings& QVLivePopView::layoutBindings() {
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<QVLivePopView>()
          .outlet("labelUserName", &QVLivePopView::labelUserName_)
          .action("onClickedSendGiftButton:", &QVLivePopView::onClickedSendGiftButton)
          .action("onClickedSendTextButton:", &QVLivePopView::onClickedSendTextButton);
  return table;
}

void QVLivePopView::layoutSubviews() {
  if (labelUserName_) labelUserName_->setText(item_ ? item_->userName : std::string());
}

// The first time the pop has a parent it lays its dismiss button under itself there.
void QVLivePopView::didMoveToSuperview() {
  auto parent = superview();
  // No parent means the pop was taken out. The second test keeps a move to another parent from
  // adding a second button while the first still lives.
  if (!parent || dismissButton_.lock()) return;
  auto button = ui::Button::withType(ui::ButtonType::Custom);
  button->setFrame(ui::Screen::main().bounds());
  button->setBackgroundColor(ui::Color::clear());
  button->addTarget(std::static_pointer_cast<QVLivePopView>(shared_from_this()),
                    "onClickedRemovePopViewButton:", &QVLivePopView::onClickedDismiss, ui::ControlEventTouchUpInside);
  parent->insertSubviewBelow(button, this);
  dismissButton_ = button;
}

void QVLivePopView::popViewAppearAnimation() {
  setAlpha(0);
  ui::animate(kFadeSeconds, [this] { setAlpha(1); });
}

void QVLivePopView::removeAnimated(std::function<void()> then) {
  // A second tap during the fade is ignored, so the delegate hears of one choice at most.
  if (removing_) return;
  removing_ = true;
  setAlpha(1);
  // Holds the pop until the animation has ended, even if its parent lets go of it earlier.
  auto self = std::static_pointer_cast<QVLivePopView>(shared_from_this());
  ui::animate(
      kFadeSeconds, [this] { setAlpha(0); },
      [self, then = std::move(then)](bool) {
        // The dismiss button is a sibling, not a subview, so it does not leave with the pop; left
        // behind, it would go on catching taps over the whole screen.
        if (auto button = self->dismissButton_.lock()) button->removeFromSuperview();
        self->removeFromSuperview();
        if (then) then();
      });
}

void QVLivePopView::onClickedRemovePopViewButton() { removeAnimated({}); }

void QVLivePopView::onClickedDismiss(ui::Control& /*sender*/) { onClickedRemovePopViewButton(); }

void QVLivePopView::onClickedSendGiftButton(ui::Control& /*sender*/) {
  // The delegate and the user are captured by themselves, so this step does not depend on the
  // pop's fields after removal.
  removeAnimated([delegate = delegate_, item = item_] {
    if (auto d = delegate.lock()) d->didClickedSendGiftButton(item);
  });
}

void QVLivePopView::onClickedSendTextButton(ui::Control& /*sender*/) {
  removeAnimated([delegate = delegate_, item = item_] {
    if (auto d = delegate.lock()) d->didClickedSendTextButton(item);
  });
}
