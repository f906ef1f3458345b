#pragma once

#include <functional>
#include <memory>

#include "platform/ui/ViewController.h"

namespace platform::ui {

class GestureRecognizer;
class PanGestureRecognizer;
class TapGestureRecognizer;
class Touch;
class View;

enum class DrawerSide { None, Left };

// Which pans may open the drawer (bits).
enum OpenDrawerGestureMode : unsigned {
  OpenDrawerGestureModeNone = 0,
  // The kit draws no navigation bar, so this mode matches no touch; it is kept so that the
  // application can ask for "every mode".
  OpenDrawerGestureModePanningNavigationBar = 1u << 1,
  OpenDrawerGestureModePanningCenterView = 1u << 2,
  OpenDrawerGestureModeBezelPanningCenterView = 1u << 3,  // within kBezelWidth of the left edge
  OpenDrawerGestureModeCustom = 1u << 4,                  // when the custom test answers yes
  OpenDrawerGestureModeAll = 0x1Eu,
};

// Which pans and taps may close it (bits).
enum CloseDrawerGestureMode : unsigned {
  CloseDrawerGestureModeNone = 0,
  CloseDrawerGestureModePanningNavigationBar = 1u << 1,  // matches no touch (no bar)
  CloseDrawerGestureModePanningCenterView = 1u << 2,
  CloseDrawerGestureModeBezelPanningCenterView = 1u << 3,
  CloseDrawerGestureModeTapNavigationBar = 1u << 4,  // matches no touch (no bar)
  CloseDrawerGestureModeTapCenterView = 1u << 5,
  CloseDrawerGestureModePanningDrawerView = 1u << 6,
  CloseDrawerGestureModeCustom = 1u << 7,
  CloseDrawerGestureModeAll = 0xFEu,
};

// The side-drawer container: a centre screen in front and a left drawer screen behind it. The
// drawer opens by sliding the centre to the right by up to the maximum drawer width.
//
// Views: the container's view (its background shows behind the drawer) holds the drawer's
// holder (maximum width × full height, at the left) and the centre's holder in front. The
// drawer's view is in the tree only while some of it shows, so the drawer screen appears when
// it starts to show and disappears once closed (its appearance callbacks come from entering
// and leaving the window). While the drawer is open the centre screen takes no touches; a tap
// on it closes the drawer when the close modes allow.
//
// Gestures: one pan on the container (open or close by the modes, from where the touch began)
// and one tap on the centre. Another view's pan may be handed over to panGestureCallback (a
// pager that reaches its first page does so): it moves the drawer as the container's own pan
// would, whatever the modes. A pan that ends fast (kSnapVelocity) goes the way it moved;
// otherwise the drawer opens when more than half of it shows.
//
// Animations slide at kAnimationVelocity points per second (a drawer of 265 pt opens in about
// 0.32 s). The visible width reads the model frame, so during an animation it is already the
// target. Main thread only; make it with std::make_shared.
class DrawerController : public ViewController {
 public:
  static constexpr double kDefaultMaximumDrawerWidth = 280;
  static constexpr double kAnimationVelocity = 840;  // points per second
  static constexpr double kSnapVelocity = 200;       // points per second
  static constexpr double kBezelWidth = 20;          // points from the centre's left edge

  // Told with the side and how much of the drawer shows (0…1) whenever the centre moves; an
  // animated move calls it inside the animation, so what it sets animates along.
  using VisualState = std::function<void(DrawerController&, DrawerSide, double percentVisible)>;
  // The drawer slides in from under the centre, `factor` times slower than the centre.
  static VisualState parallaxVisualState(double factor);

  DrawerController(std::shared_ptr<ViewController> center, std::shared_ptr<ViewController> leftDrawer);
  ~DrawerController() override;
  std::string className() const override { return "DrawerController"; }

  std::shared_ptr<ViewController> centerViewController() const { return center_; }
  std::shared_ptr<ViewController> leftDrawerViewController() const { return left_; }

  double maximumLeftDrawerWidth() const { return maxWidth_; }
  void setMaximumLeftDrawerWidth(double width);

  unsigned openDrawerGestureModeMask() const { return openModes_; }
  void setOpenDrawerGestureModeMask(unsigned modes) { openModes_ = modes; }
  unsigned closeDrawerGestureModeMask() const { return closeModes_; }
  void setCloseDrawerGestureModeMask(unsigned modes) { closeModes_ = modes; }
  // The test of the Custom modes: whether `recognizer` may take `touch`.
  void setGestureShouldRecognizeTouch(std::function<bool(DrawerController&, GestureRecognizer&, const Touch&)> test) {
    customTest_ = std::move(test);
  }

  bool showsShadow() const { return showsShadow_; }
  void setShowsShadow(bool shows);
  void setDrawerVisualState(VisualState state) { visualState_ = std::move(state); }

  // Slides the centre open or shut; `completion(finished)` runs when the slide is over (at
  // once when not animated or nothing moves). Opening with no drawer on that side does nothing.
  void openDrawerSide(DrawerSide side, bool animated, std::function<void(bool)> completion = {});
  void closeDrawer(bool animated, std::function<void(bool)> completion = {});
  void toggleDrawerSide(DrawerSide side, bool animated, std::function<void(bool)> completion = {});

  // The side that shows (None while closed or sliding shut).
  DrawerSide openSide() const { return openSide_; }
  // How much of the left drawer shows, in points (0 when closed).
  double visibleLeftDrawerWidth() const;

  // The pan handling, for the container's own pan and for pans handed over by other views.
  void panGestureCallback(PanGestureRecognizer& pan);

  // The holders, for tests and drawing.
  std::shared_ptr<View> centerContainerView() const { return centerHolder_; }
  std::shared_ptr<View> drawerContainerView() const { return drawerHolder_; }

 protected:
  void loadView() override;
  void viewDidLoad() override;

 private:
  class GestureGate;
  friend class GestureGate;

  bool panMayBegin(const Touch& touch, GestureRecognizer& recognizer);
  bool tapMayBegin(const Touch& touch, GestureRecognizer& recognizer);
  void slideTo(double x, bool animated, double velocity, std::function<void(bool)> completion);
  void placeCenter(double x);
  void showDrawerView();
  void settle();

  std::shared_ptr<ViewController> center_;
  std::shared_ptr<ViewController> left_;
  std::shared_ptr<View> centerHolder_;
  std::shared_ptr<View> drawerHolder_;
  std::shared_ptr<PanGestureRecognizer> pan_;
  std::shared_ptr<TapGestureRecognizer> tap_;
  std::shared_ptr<GestureGate> gate_;
  double maxWidth_ = kDefaultMaximumDrawerWidth;
  unsigned openModes_ = OpenDrawerGestureModeNone;
  unsigned closeModes_ = CloseDrawerGestureModeNone;
  std::function<bool(DrawerController&, GestureRecognizer&, const Touch&)> customTest_;
  bool showsShadow_ = true;
  VisualState visualState_;
  DrawerSide openSide_ = DrawerSide::None;
  double panStartX_ = 0;
  unsigned slide_ = 0;  // counts slides, so that an older slide's end does not settle a newer one
};

}  // namespace platform::ui
