#pragma once

#include "platform/TypedNotification.h"
#include "platform/ui/Graphics.h"

namespace platform::ui {

// What every keyboard notification carries: the keyboard's frame before and after the change
// (screen coordinates), and how long the change animates.
struct KeyboardChange {
  Rect beginFrame;
  Rect endFrame;
  double animationDuration = 0;
};

// The keyboard notifications. Each carries its KeyboardChange under "KeyboardChange" and, for
// code that reads them as the phone's toolkit posts them, the same values under the keys
// below (Rect, Rect, double). Posted on the main thread with the keyboard as sender.
inline constexpr TypedNotification<KeyboardChange> kKeyboardWillShowNotification{"UIKeyboardWillShowNotification",
                                                                                 "KeyboardChange"};
inline constexpr TypedNotification<KeyboardChange> kKeyboardDidShowNotification{"UIKeyboardDidShowNotification",
                                                                                "KeyboardChange"};
inline constexpr TypedNotification<KeyboardChange> kKeyboardWillHideNotification{"UIKeyboardWillHideNotification",
                                                                                 "KeyboardChange"};
inline constexpr TypedNotification<KeyboardChange> kKeyboardDidHideNotification{"UIKeyboardDidHideNotification",
                                                                                "KeyboardChange"};
inline constexpr TypedNotification<KeyboardChange> kKeyboardWillChangeFrameNotification{
    "UIKeyboardWillChangeFrameNotification", "KeyboardChange"};
inline constexpr char kKeyboardFrameBeginUserInfoKey[] = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr char kKeyboardFrameEndUserInfoKey[] = "UIKeyboardFrameEndUserInfoKey";
inline constexpr char kKeyboardAnimationDurationUserInfoKey[] = "UIKeyboardAnimationDurationUserInfoKey";

// The stand-in for the phone's on-screen keyboard: a band along the bottom of the main screen
// that rises when a text input starts editing and falls when editing ends. There is nothing to
// draw and no keys: typed text comes from the desktop window (KeyInput.h) or from tests.
//
// A test controls when it arrives (with the first responder, or only on show()), its height
// and its animation time. Showing posts will-change-frame and will-show at once and did-show
// after the animation time on the run loop's clock; hiding posts will-change-frame, will-hide
// and later did-hide; a new height while shown posts will-change-frame, will-show and
// did-show again. Main thread only.
class Keyboard {
 public:
  enum class Arrival {
    WithFirstResponder,  // shows when a text input starts editing, hides when editing ends
    OnRequest,           // only show() and hide() move it
  };
  static constexpr double kDefaultHeight = 216;
  static constexpr double kDefaultAnimationDuration = 0.25;

  static Keyboard& shared();

  Arrival arrival() const { return arrival_; }
  void setArrival(Arrival arrival) { arrival_ = arrival; }
  double height() const { return height_; }
  void setHeight(double height);
  double animationDuration() const { return duration_; }
  void setAnimationDuration(double seconds) { duration_ = seconds; }

  // Between will-show and will-hide.
  bool isVisible() const { return visible_; }
  // On screen (shown) or just below it (hidden), in screen coordinates.
  Rect frame() const;

  void show();
  void hide();

  // Called by text inputs when they start and stop editing. A hide is decided on the next turn
  // of the loop, so that focus moving from one field to another keeps the keyboard up.
  void textInputDidBegin();
  void textInputDidEnd();

  // Hidden, default height, duration and arrival, nothing pending, no notification (tests).
  void reset();

 private:
  Keyboard() = default;
  Rect frameFor(bool shown, double height) const;
  void post(const TypedNotification<KeyboardChange>& notification, const KeyboardChange& change);
  void announce(bool showing, const KeyboardChange& change);

  Arrival arrival_ = Arrival::WithFirstResponder;
  double height_ = kDefaultHeight;
  double duration_ = kDefaultAnimationDuration;
  bool visible_ = false;
};

}  // namespace platform::ui
