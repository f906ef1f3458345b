/*
 * Simulates an on-screen keyboard as a visible flag, a height and a series of notifications.
 * show(), hide() and setHeight() update the state first and then call announce(), so observers
 * that query the keyboard already see the new values. The "did" notifications and the hide check
 * are named delayed calls on the main run loop, which lets a later change cancel them.
 */
#include "platform/ui/Keyboard.h"

#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Screen.h"

namespace platform::ui {

namespace {
constexpr char kDidShowCall[] = "keyboardDidShow";
constexpr char kDidHideCall[] = "keyboardDidHide";
constexpr char kHideCheckCall[] = "keyboardHideCheck";
}  // namespace

Keyboard& Keyboard::shared() {
  static Keyboard keyboard;
  return keyboard;
}

Rect Keyboard::frameFor(bool shown, double height) const {
  const Rect screen = Screen::main().bounds();
  // On a screen 480 high with height 216, the shown top is 264 and the hidden top is 480, just
  // past the bottom edge.
  return {0, shown ? screen.height() - height : screen.height(), screen.width(), height};
}

Rect Keyboard::frame() const { return frameFor(visible_, height_); }

void Keyboard::post(const TypedNotification<KeyboardChange>& notification, const KeyboardChange& change) {
  Notification n = notification.make(change, this);
  n.userInfo[kKeyboardFrameBeginUserInfoKey] = change.beginFrame;
  n.userInfo[kKeyboardFrameEndUserInfoKey] = change.endFrame;
  n.userInfo[kKeyboardAnimationDurationUserInfoKey] = change.animationDuration;
  NotificationCenter::defaultCenter().post(n);
}

void Keyboard::announce(bool showing, const KeyboardChange& change) {
  auto& loop = RunLoop::main();
  // Drops the "did" call of a change still in progress, so hiding during the rise never reports
  // did-show afterwards.
  loop.cancelPerforms(this, kDidShowCall);
  loop.cancelPerforms(this, kDidHideCall);
  post(kKeyboardWillChangeFrameNotification, change);
  post(showing ? kKeyboardWillShowNotification : kKeyboardWillHideNotification, change);
  loop.performAfterDelay(
      this, showing ? kDidShowCall : kDidHideCall, seconds(change.animationDuration),
      [this, showing, change] { post(showing ? kKeyboardDidShowNotification : kKeyboardDidHideNotification, change); });
}

void Keyboard::show() {
  // Comes before the early return: a keyboard already up must also drop a pending hide check.
  RunLoop::main().cancelPerforms(this, kHideCheckCall);
  if (visible_) return;
  visible_ = true;
  announce(true, {frameFor(false, height_), frameFor(true, height_), duration_});
}

void Keyboard::hide() {
  RunLoop::main().cancelPerforms(this, kHideCheckCall);
  if (!visible_) return;
  visible_ = false;
  announce(false, {frameFor(true, height_), frameFor(false, height_), duration_});
}

void Keyboard::setHeight(double height) {
  const double old = height_;
  height_ = height;
  // Going from 216 to 260 on a 480-high screen reports tops of 264 and 220. While hidden, the
  // height is only stored.
  if (visible_ && old != height) announce(true, {frameFor(true, old), frameFor(true, height), duration_});
}

void Keyboard::textInputDidBegin() {
  if (arrival_ == Arrival::WithFirstResponder) show();
}

void Keyboard::textInputDidEnd() {
  if (arrival_ != Arrival::WithFirstResponder) return;
  RunLoop::main().performAfterDelay(this, kHideCheckCall, Duration::zero(), [this] {
    // The cast gives null both for no first responder and for one that takes no keys; either way
    // the keyboard hides.
    if (!dynamic_cast<KeyInput*>(Responder::currentFirstResponder())) hide();
  });
}

void Keyboard::reset() {
  auto& loop = RunLoop::main();
  // Without a name this cancels every pending call of the keyboard, so nothing posts after the
  // reset.
  loop.cancelPerforms(this);
  arrival_ = Arrival::WithFirstResponder;
  height_ = kDefaultHeight;
  duration_ = kDefaultAnimationDuration;
  visible_ = false;
}

}  // namespace platform::ui
