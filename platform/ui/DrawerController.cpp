/*
 * Shows a centre screen that slides right to uncover a left drawer lying beneath it. Opening,
 * closing and the end of a pan set openSide_ and go through slideTo(), which moves the centre's
 * holder with placeCenter() and then calls settle(); a drag calls placeCenter() directly.
 * showDrawerView() puts the drawer's view in the tree before the centre moves, and settle() takes
 * it out once shut. The holders exist after loadView(), which is why opening, closing and panning
 * call view() first.
 */
#include "platform/ui/DrawerController.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {
constexpr char kSlideAnimationName[] = "drawerSlide";
// The centre's shadow over the drawer while the shadow is on.
constexpr double kDrawerShadowOpacity = 0.8;
constexpr double kDrawerShadowRadius = 10;
}  // namespace

// Answers the recognizers' touch questions for the controller, which it holds weakly.
class DrawerController::GestureGate : public GestureRecognizerDelegate {
 public:
  explicit GestureGate(std::weak_ptr<DrawerController> owner) : owner_(std::move(owner)) {}
  bool gestureRecognizerShouldReceiveTouch(GestureRecognizer& recognizer, const Touch& touch) override {
    auto owner = owner_.lock();
    if (!owner) return false;
    if (&recognizer == owner->tap_.get()) return owner->tapMayBegin(touch, recognizer);
    return owner->panMayBegin(touch, recognizer);
  }

 private:
  std::weak_ptr<DrawerController> owner_;
};

// Shifts the drawer left by its hidden width divided by factor, so it moves more slowly than the
// centre. With maxWidth_ 300, factor 3 and half visible, 150 is hidden and the shift is -50; at
// 1.0 or beyond it is 0. viewIfLoaded() keeps this from loading the drawer's screen.
DrawerController::VisualState DrawerController::parallaxVisualState(double factor) {
  return [factor](DrawerController& drawer, DrawerSide side, double percentVisible) {
    if (side != DrawerSide::Left || !drawer.left_ || factor <= 0) return;
    const auto drawerView = drawer.left_->viewIfLoaded();
    if (!drawerView) return;
    const double hidden = (1 - std::min(percentVisible, 1.0)) * drawer.maxWidth_;
    drawerView->setTransform(AffineTransform::translation(-hidden / factor, 0));
  };
}

DrawerController::DrawerController(std::shared_ptr<ViewController> center, std::shared_ptr<ViewController> leftDrawer)
    : center_(std::move(center)), left_(std::move(leftDrawer)) {}

DrawerController::~DrawerController() = default;

void DrawerController::loadView() {
  const Rect bounds = Screen::main().bounds();
  auto root = std::make_shared<View>(bounds);
  root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  setView(root);

  drawerHolder_ = std::make_shared<View>(Rect{0, 0, maxWidth_, bounds.size.height});
  drawerHolder_->setAutoresizingMask(AutoresizingFlexibleHeight | AutoresizingFlexibleRightMargin);
  root->addSubview(drawerHolder_);

  centerHolder_ = std::make_shared<View>(bounds);
  centerHolder_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  // Added after drawerHolder_, so the centre covers the drawer.
  root->addSubview(centerHolder_);
  // An earlier call could only store the flag, as there was no holder yet.
  setShowsShadow(showsShadow_);

  if (center_) {
    addChildViewController(center_);
    const auto centerView = center_->view();
    centerView->setFrame(centerHolder_->bounds());
    centerView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    centerHolder_->addSubview(centerView);
    center_->didMoveToParentViewController(this);
  }
  // The drawer becomes a child here, but its view is not asked for until showDrawerView().
  if (left_) {
    addChildViewController(left_);
    left_->didMoveToParentViewController(this);
  }
}

void DrawerController::viewDidLoad() {
  // Needs the controller to be owned by a shared_ptr already, so this cannot move to the
  // constructor.
  auto self = std::static_pointer_cast<DrawerController>(shared_from_this());
  gate_ = std::make_shared<GestureGate>(self);

  pan_ = std::make_shared<PanGestureRecognizer>();
  pan_->setDelegate(gate_);
  pan_->addTarget(self, [](DrawerController& d, GestureRecognizer& g) {
    d.panGestureCallback(static_cast<PanGestureRecognizer&>(g));
  });
  // On the root view, so a pan can start on the drawer as well as on the centre; the tap below
  // covers the centre alone.
  view()->addGestureRecognizer(pan_);

  tap_ = std::make_shared<TapGestureRecognizer>();
  tap_->setDelegate(gate_);
  tap_->addTarget(self, [](DrawerController& d, GestureRecognizer& g) {
    if (g.state() == GestureState::Ended) d.closeDrawer(true);
  });
  centerHolder_->addGestureRecognizer(tap_);
}

// Negative widths become 0. Before the view is loaded the width is just stored, and loadView()
// uses it.
void DrawerController::setMaximumLeftDrawerWidth(double width) {
  maxWidth_ = std::max(0.0, width);
  if (!isViewLoaded()) return;
  Rect f = drawerHolder_->frame();
  f.size.width = maxWidth_;
  drawerHolder_->setFrame(f);
  // An open drawer follows its new width.
  if (openSide_ == DrawerSide::Left) placeCenter(maxWidth_);
}

void DrawerController::setShowsShadow(bool shows) {
  showsShadow_ = shows;
  if (!centerHolder_) return;
  centerHolder_->setShadowOpacity(shows ? kDrawerShadowOpacity : 0);
  centerHolder_->setShadowRadius(kDrawerShadowRadius);
  centerHolder_->setShadowOffset({0, 0});
}

double DrawerController::visibleLeftDrawerWidth() const {
  return centerHolder_ ? std::max(0.0, centerHolder_->frame().minX()) : 0;
}

// For any side but the left, or without a drawer, nothing happens and completion is not called.
void DrawerController::openDrawerSide(DrawerSide side, bool animated, std::function<void(bool)> completion) {
  if (side != DrawerSide::Left || !left_) return;
  view();
  showDrawerView();
  // Set before the slide, so touches during it are already judged by the close modes.
  openSide_ = DrawerSide::Left;
  slideTo(maxWidth_, animated, kAnimationVelocity, std::move(completion));
}

void DrawerController::closeDrawer(bool animated, std::function<void(bool)> completion) {
  view();
  openSide_ = DrawerSide::None;
  slideTo(0, animated, kAnimationVelocity, std::move(completion));
}

// While open it closes, whatever side is given.
void DrawerController::toggleDrawerSide(DrawerSide side, bool animated, std::function<void(bool)> completion) {
  if (openSide_ == DrawerSide::None) {
    openDrawerSide(side, animated, std::move(completion));
  } else {
    closeDrawer(animated, std::move(completion));
  }
}

void DrawerController::showDrawerView() {
  if (!left_ || !drawerHolder_) return;
  const auto drawerView = left_->view();
  if (drawerView->superview() == drawerHolder_) return;
  // A screen loaded early may already carry the visual state's transform, and a transformed
  // view's frame is only a bounding box: size it untransformed, then put the transform back.
  const AffineTransform transform = drawerView->transform();
  drawerView->setTransform(AffineTransform::identity());
  drawerView->setFrame(drawerHolder_->bounds());
  drawerView->setTransform(transform);
  drawerView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  drawerHolder_->addSubview(drawerView);  // the drawer screen appears here
}

// Slides, drags and width changes pass through here, which keeps the visual state in step with the
// centre. It gets the visible fraction: x 70 of 280 is 0.25, and a maximum width of 0 gives 0
// instead of a division by zero.
void DrawerController::placeCenter(double x) {
  Rect f = centerHolder_->frame();
  f.origin.x = x;
  centerHolder_->setFrame(f);
  if (visualState_) visualState_(*this, DrawerSide::Left, maxWidth_ > 0 ? x / maxWidth_ : 0);
}

void DrawerController::slideTo(double x, bool animated, double velocity, std::function<void(bool)> completion) {
  // Identifies this slide; a later slide or a pan raises slide_ and so overtakes it.
  const unsigned slide = ++slide_;
  const double distance = std::abs(centerHolder_->frame().minX() - x);
  // The centre's touches stay off until the drawer is shut again.
  if (center_ && center_->isViewLoaded()) center_->view()->setUserInteractionEnabled(x <= 0);
  // Held weakly, so a running slide does not keep the controller alive.
  std::weak_ptr<ViewController> weak = weak_from_this();
  auto done = [weak, slide, completion = std::move(completion)](bool finished) {
    auto self = std::static_pointer_cast<DrawerController>(weak.lock());
    // An overtaken slide must not remove the drawer view that a newer slide or pan is using. Its
    // completion still runs.
    if (self && self->slide_ == slide) self->settle();
    if (completion) completion(finished);
  };
  // Nothing to animate, or no usable speed to divide by below: the centre jumps and done runs
  // before this returns.
  if (!animated || distance <= 0 || velocity <= 0) {
    performWithoutAnimation([&] { placeCenter(x); });
    done(true);
    return;
  }
  AnimationParams params{.name = kSlideAnimationName,
                         .duration = distance / velocity,
                         .curve = AnimationCurve::EaseOut,
                         .completion = std::move(done)};
  animate(params, [&] { placeCenter(x); });
}

void DrawerController::settle() {
  if (centerHolder_->frame().minX() > 0) return;
  // Shut: the drawer screen leaves the tree (and disappears).
  if (left_ && left_->isViewLoaded() && left_->view()->superview() == drawerHolder_)
    left_->view()->removeFromSuperview();
}

void DrawerController::panGestureCallback(PanGestureRecognizer& pan) {
  if (!left_) return;
  view();
  switch (pan.state()) {
    case GestureState::Began:
      ++slide_;  // a slide under way stops where it is
      // During a slide frame() already holds the target, so the position on screen comes from
      // presentedFrame().
      panStartX_ = centerHolder_->presentedFrame().minX();
      // Must come before placeCenter(), whose visual state may need the drawer's view to be
      // loaded.
      showDrawerView();
      performWithoutAnimation([&] { placeCenter(panStartX_); });
      break;
    case GestureState::Changed: {
      // The translation counts from the start of the pan, so it is added to panStartX_ and not to
      // the current x. From 0 with a maximum of 280, a drag of 300 stops at 280.
      const double x = std::clamp(panStartX_ + pan.translationInView(view().get()).x, 0.0, maxWidth_);
      performWithoutAnimation([&] { placeCenter(x); });
      break;
    }
    case GestureState::Ended:
    case GestureState::Cancelled: {
      const double x = centerHolder_->frame().minX();
      const double vx = pan.velocityInView(view().get()).x;
      // A flick faster than kSnapVelocity decides by its direction; otherwise the position does.
      // With maxWidth_ 280, a slow release at 150 opens and one at 140 closes, while a fast flick
      // left at 150 closes.
      const bool open = vx > kSnapVelocity || (vx >= -kSnapVelocity && x > maxWidth_ / 2);
      openSide_ = open ? DrawerSide::Left : DrawerSide::None;
      // At least the default pace; a fast flick finishes at its own speed.
      slideTo(open ? maxWidth_ : 0, true, std::max(kAnimationVelocity, std::abs(vx)), {});
      break;
    }
    default:
      break;
  }
}

// openSide_ picks the set of modes, and one matching mode is enough. The test sees the state
// before the pan, because openSide_ changes only when the pan ends.
bool DrawerController::panMayBegin(const Touch& touch, GestureRecognizer& recognizer) {
  const auto touched = touch.view();
  if (!touched || !left_) return false;
  const bool onCenter = touched->isDescendantOf(centerHolder_.get());
  const bool onDrawer = touched->isDescendantOf(drawerHolder_.get());
  const bool custom = customTest_ && customTest_(*this, recognizer, touch);
  // Measured in the centre's holder, so the bezel strip travels with the centre's left edge when
  // the drawer is open.
  const Point p = touch.locationInView(centerHolder_.get());
  const bool onBezel = onCenter && p.x >= 0 && p.x < kBezelWidth;
  if (openSide_ == DrawerSide::None) {
    const unsigned m = openModes_;
    return (onCenter && (m & OpenDrawerGestureModePanningCenterView)) ||
           (onBezel && (m & OpenDrawerGestureModeBezelPanningCenterView)) ||
           (custom && (m & OpenDrawerGestureModeCustom));
  }
  const unsigned m = closeModes_;
  return (onCenter && (m & CloseDrawerGestureModePanningCenterView)) ||
         (onBezel && (m & CloseDrawerGestureModeBezelPanningCenterView)) ||
         (onDrawer && (m & CloseDrawerGestureModePanningDrawerView)) || (custom && (m & CloseDrawerGestureModeCustom));
}

bool DrawerController::tapMayBegin(const Touch& touch, GestureRecognizer& recognizer) {
  // While shut, the recognizer takes no touches, so taps are left to the centre screen.
  if (openSide_ == DrawerSide::None) return false;
  const auto touched = touch.view();
  const bool onCenter = touched && touched->isDescendantOf(centerHolder_.get());
  const bool custom = customTest_ && customTest_(*this, recognizer, touch);
  return (onCenter && (closeModes_ & CloseDrawerGestureModeTapCenterView)) ||
         (custom && (closeModes_ & CloseDrawerGestureModeCustom));
}

}  // namespace platform::ui
