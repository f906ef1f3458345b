#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/ui/AnimatableValue.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"

namespace platform::ui {
class ImageView;
class PanGestureRecognizer;
class View;
}  // namespace platform::ui

enum class InterfaceOrientation;

// The application's one navigation stack (the application delegate's `qvNavigationController`).
// Every screen is pushed through customPushViewController, which keeps a picture of the stack as
// it looked before the push; a horizontal drag anywhere on the top screen moves it to the right
// over a dimmed, parallax-shifted picture of the screen below, and a release more than 100 pt
// right of where the drag began pops it. Pops by level remove several screens at once; pops
// without animation send `cleanOnBack` (CleansOnBack.h) to each removed screen that has it.
//
// Pictures: entry i of screenShotsList() is the stack as it looked while screen i was on top,
// taken just before screen i + 1 was pushed; the root has none.
//
// Main thread only. Always held by std::shared_ptr (it is its own recognizer's delegate, held
// weakly by the recognizer).
class QVNavigationController : public platform::ui::NavigationController,
                               public platform::ui::GestureRecognizerDelegate {
 public:
  // Where the backdrop stands while the top screen is at rest.
  static constexpr double kStartBackViewX = -200;
  // A release farther right than this pops.
  static constexpr double kPopDistance = 100;
  // The settle and slide-out animation.
  static constexpr double kSettleSeconds = 0.3;

  QVNavigationController();
  ~QVNavigationController() override;

  // The stack with `root` as its first screen (no picture for it) and the navigation bar hidden.
  static std::shared_ptr<QVNavigationController> withRootViewController(
      const std::shared_ptr<platform::ui::ViewController>& root);

  std::string className() const override { return "QVNavigationController"; }

  // ---- Drag-back -----------------------------------------------------------------------------
  // The flag last given; false at creation although the drag works from the start (the
  // recognizer is attached when the view loads). True attaches the recognizer when it is not
  // attached, false detaches it when it is.
  bool canDragBack() const { return canDragBack_; }
  void setCanDragBack(bool canDragBack);
  // Screens with gestures of their own make it wait for theirs (null before the view loads).
  std::shared_ptr<platform::ui::PanGestureRecognizer> panGestureRecognizer() const { return pan_; }
  bool isMoving() const { return isMoving_; }

  // ---- The stack -------------------------------------------------------------------------------
  // Keeps a picture of the current stack, then pushes.
  void customPushViewController(const std::shared_ptr<platform::ui::ViewController>& controller, bool animated);
  // Pops `level` screens; nothing when level < 1 or level >= the number of screens.
  void customPopViewControllerWithLevel(int64_t level, bool animated);
  // Drops the pictures of the popped screens and pops to `target`; answers the popped screens.
  std::vector<std::shared_ptr<platform::ui::ViewController>> customPopToViewController(
      const platform::ui::ViewController* target, int64_t level, bool animated);
  // The navigation view drawn at scale 1 in its bounds' size.
  platform::ui::ImageRef capture();
  const std::vector<platform::ui::ImageRef>& screenShotsList() const { return screenShotsList_; }

  // ---- The drag's parts (read by tests) ----------------------------------------------------------
  // The move step: the navigation view at x (clamped to 0 … screen width), the mask's alpha
  // x / -800 + 0.4, the backdrop at x · |b| / W + b.
  void moveViewWithX(float x);
  void paningGestureReceive(platform::ui::GestureRecognizer& recognizer);
  std::shared_ptr<platform::ui::View> backgroundView() const { return backgroundView_; }
  std::shared_ptr<platform::ui::View> blackMask() const { return blackMask_; }
  std::shared_ptr<platform::ui::ImageView> lastScreenShotView() const { return lastScreenShotView_; }
  double startBackViewX() const { return startBackViewX_; }

  // Drags that start on a table cell's content are left to the table.
  bool gestureRecognizerShouldReceiveTouch(platform::ui::GestureRecognizer& recognizer,
                                           const platform::ui::Touch& touch) override;

  bool shouldAutorotate() const { return false; }
  bool shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const;

 protected:
  void viewDidLoad() override;

 private:
  void beginDrag(platform::ui::Point touch);
  void endDrag(double distance);
  void makeBackgroundView();
  void replaceBackdrop(platform::ui::ImageRef picture);

  double startBackViewX_ = 0;
  platform::ui::Point startTouch_;
  std::shared_ptr<platform::ui::ImageView> lastScreenShotView_;
  std::shared_ptr<platform::ui::View> blackMask_;
  bool canDragBack_ = false;
  bool isMoving_ = false;
  std::shared_ptr<platform::ui::PanGestureRecognizer> pan_;
  std::shared_ptr<platform::ui::View> backgroundView_;
  std::vector<platform::ui::ImageRef> screenShotsList_;
};
