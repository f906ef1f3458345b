/*
 * Keeps the pictures, the touch lock and the tip dot of a two-state button in step with one type
 * value. A tap selects the button, shuts off touches, reports the old type and flips it, but the
 * pictures stay those of the old type until enableChatSwitchButton() loads the new ones and lets
 * touches in again. Whoever handles the tap has to make that call, or the button stays locked. The
 * dot is a subview found by its tag at each use, not a field.
 */
#include "roomchat/boards/QVChatSwitchButton.h"

#include "foundation/KuvSkinManager.h"

namespace ui = platform::ui;

namespace {
// The tip dot: 7 x 7 pt, 9 pt down; 48 pt in on the private button, 20 pt on the public one.
constexpr double kTipSide = 7;
constexpr double kTipTop = 9;
constexpr double kTipLeftPrivate = 48;
constexpr double kTipLeftPublic = 20;
}  // namespace

std::shared_ptr<QVChatSwitchButton> QVChatSwitchButton::initWithFrame(const ui::Rect& frame, int32_t type) {
  auto button = std::make_shared<QVChatSwitchButton>();
  button->setFrame(frame);
  button->type_ = type;
  button->setUserInteractionEnabled(true);
  button->setPictures();
  // The button is its own target and is passed as a shared pointer, which does not exist yet
  // inside the constructor.
  button->addTarget(button, "onClickedSelf:", &QVChatSwitchButton::onTouchUpInside, ui::ControlEventTouchUpInside);
  return button;
}

std::shared_ptr<ui::ImageView> QVChatSwitchButton::tipView() {
  return std::dynamic_pointer_cast<ui::ImageView>(viewWithTag(kTipTag));
}

void QVChatSwitchButton::setPictures() {
  // Runs again at each enableChatSwitchButton(), so the dot is made only while no subview has the
  // tag.
  if (!tipView()) {
    auto tip = std::make_shared<ui::ImageView>(ui::Rect{kTipLeftPrivate, kTipTop, kTipSide, kTipSide});
    tip->setTag(kTipTag);
    tip->setImage(KuvSkinManager::sharedManager().imageNamed("live_chattipsbg@2x"));
    tip->setHidden(true);
    addSubview(tip);
  }
  const auto& skin = KuvSkinManager::sharedManager();
  ui::ImageRef normal;
  ui::ImageRef highlighted;
  if (type_ == kPrivate) {
    normal = skin.imageNamed("live_chatswitchprivateanimation1@2x");
    highlighted = skin.imageNamed("live_chatswitchprivatebtn_highlight@2x");
  } else if (type_ == kPublic) {
    normal = skin.imageNamed("live_chatswitchpublicanimation1@2x");
    highlighted = skin.imageNamed("live_chatswitchpublicbtn_highlight@2x");
  }
  setImage(normal, ui::ControlStateNormal);
  setImage(highlighted, ui::ControlStateHighlighted);
  // Selected shares the highlighted picture, so the button keeps its pressed look from the tap
  // until it is enabled again.
  setImage(highlighted, ui::ControlStateSelected);
}

void QVChatSwitchButton::onTouchUpInside(ui::Control& /*sender*/) { onClickedSelf(); }

void QVChatSwitchButton::onClickedSelf() {
  setSelected(true);
  setUserInteractionEnabled(false);
  if (auto delegate = delegate_.lock()) delegate->onClickedChatSwitchButton(*this, type_);
  // Flipped after the delegate call, so type() still gives the old value during it.
  // enableChatSwitchButton() has to come after this line to load the new type's pictures.
  type_ = type_ == kPublic ? kPrivate : kPublic;
}

void QVChatSwitchButton::enableChatSwitchButton() {
  setSelected(false);
  setUserInteractionEnabled(true);
  setPictures();
}

void QVChatSwitchButton::showTips() {
  if (auto tip = tipView()) {
    // Placed anew each time because the type may have flipped: after a tap on the public button
    // the dot moves from 20 to 48.
    tip->setFrame(ui::Rect{type_ == kPrivate ? kTipLeftPrivate : kTipLeftPublic, kTipTop, kTipSide, kTipSide});
    tip->setHidden(false);
  }
}

void QVChatSwitchButton::hideTips() {
  if (auto tip = tipView()) tip->setHidden(true);
}
