/*
 * Runs a navigation stack together with a parallel list of pictures, and a drag that uncovers the
 * picture of the screen below. A push captures the view before the stack changes; a pop by level
 * puts up the matching picture, drops the entries no longer needed and then pops. The pan
 * recognizer reports to paningGestureReceive(), which starts, moves or ends the drag, and a drag
 * that goes far enough ends in the same pop by level. The backdrop and its mask are built on the
 * first drag, kept in the navigation view's superview and hidden between drags.
 */
#include "screens/QVNavigationController.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "screens/CleansOnBack.h"
#include "screens/InterfaceOrientation.h"

namespace ui = platform::ui;

namespace {
// The mask dims the backdrop by x / -800 + 0.4: 0.4 with the top screen at rest, 0 at 320 pt.
constexpr float kMaskSlope = -800.0f;
constexpr float kMaskAlphaAtRest = 0.4f;
// Pictures are kept at one pixel per point, not at the screen's scale, to save memory.
constexpr double kScreenShotScale = 1;
// A table cell's content view: drags that start there belong to the table.
constexpr char kTableCellContentClass[] = "UITableViewCellContentView";
}  // namespace

QVNavigationController::QVNavigationController() { screenShotsList_.reserve(2); }

QVNavigationController::~QVNavigationController() {
  screenShotsList_.clear();
  // The backdrop sits in the navigation view's superview, which would go on holding it after this
  // controller is gone.
  if (backgroundView_) backgroundView_->removeFromSuperview();
}

std::shared_ptr<QVNavigationController> QVNavigationController::withRootViewController(
    const std::shared_ptr<ui::ViewController>& root) {
  // Owned by a shared pointer before anything can load the view, since viewDidLoad() calls
  // shared_from_this().
  auto navigation = std::make_shared<QVNavigationController>();
  navigation->setNavigationBarHidden(true);
  if (root) navigation->setViewControllers({root});
  return navigation;
}

void QVNavigationController::viewDidLoad() {
  NavigationController::viewDidLoad();
  pan_ = std::make_shared<ui::PanGestureRecognizer>();
  const auto self = std::static_pointer_cast<QVNavigationController>(shared_from_this());
  pan_->addTarget(self, &QVNavigationController::paningGestureReceive);
  pan_->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(self));
  view()->addGestureRecognizer(pan_);
}

void QVNavigationController::setCanDragBack(bool canDragBack) {
  canDragBack_ = canDragBack;
  const auto navigationView = viewIfLoaded();
  // Until the view has loaded there is no recognizer to attach or detach, so only the flag
  // changes.
  if (!pan_ || !navigationView) return;
  const bool attached = pan_->view() == navigationView;
  if (canDragBack && !attached) {
    navigationView->addGestureRecognizer(pan_);
  } else if (!canDragBack && attached) {
    navigationView->removeGestureRecognizer(pan_.get());
  }
}

ui::ImageRef QVNavigationController::capture() { return ui::renderView(*view(), kScreenShotScale); }

void QVNavigationController::customPushViewController(const std::shared_ptr<ui::ViewController>& controller,
                                                      bool animated) {
  // A push the stack refuses (nothing, itself, a screen already on it) keeps no picture, so the
  // pictures stay one per pushed screen.
  const auto& stack = viewControllers();
  if (!controller || controller.get() == this || std::find(stack.begin(), stack.end(), controller) != stack.end()) {
    return;
  }
  // Taken before the push, while the outgoing screen is still showing. With screens 0 and 1 on the
  // stack and one picture kept, pushing a third screen stores the picture of screen 1 as entry 1.
  screenShotsList_.push_back(capture());
  pushViewController(controller, animated);
}

// Swaps in a new image view below the mask, so that the mask dims it. Before the first drag there
// is no background view, and the image view is then made but not shown. A null picture gives an
// empty backdrop.
void QVNavigationController::replaceBackdrop(ui::ImageRef picture) {
  if (lastScreenShotView_) lastScreenShotView_->removeFromSuperview();
  lastScreenShotView_ = std::make_shared<ui::ImageView>(ui::Screen::main().bounds());
  lastScreenShotView_->setImage(std::move(picture));
  if (backgroundView_) backgroundView_->insertSubviewBelow(lastScreenShotView_, blackMask_.get());
}

void QVNavigationController::customPopViewControllerWithLevel(int64_t level, bool animated) {
  const auto& stack = viewControllers();
  const auto count = static_cast<int64_t>(stack.size());
  if (level < 1 || level >= count) return;
  if (lastScreenShotView_) lastScreenShotView_->removeFromSuperview();
  // Keeps the unsigned subtraction below from wrapping; with fewer pictures than levels nothing is
  // popped.
  if (static_cast<int64_t>(screenShotsList_.size()) < level) return;
  // The picture of the screen that will be on top after the pop.
  replaceBackdrop(screenShotsList_[screenShotsList_.size() - static_cast<std::size_t>(level)]);
  // With 4 screens, 3 pictures and level 2, the target is screen 4 - 2 - 1 = 1 and its picture is
  // entry 3 - 2 = 1.
  const auto target = stack[static_cast<std::size_t>(count - level - 1)];
  customPopToViewController(target.get(), level, animated);
}

std::vector<std::shared_ptr<ui::ViewController>> QVNavigationController::customPopToViewController(
    const ui::ViewController* target, int64_t level, bool animated) {
  const auto& stack = viewControllers();
  const auto it = std::find_if(stack.begin(), stack.end(), [&](const auto& c) { return c.get() == target; });
  if (it != stack.end() && level > 0) {
    const auto index = static_cast<std::size_t>(it - stack.begin());
    const auto k = static_cast<std::size_t>(level);
    // Removes the target's own picture and those above it: for target 1 and level 2, entries 1 and
    // 2 go and entry 0 stays. This keeps the list in step with the stack only when level equals
    // the number of screens above the target. A list too short for the range is left as it is.
    if (screenShotsList_.size() >= index + k) {
      screenShotsList_.erase(screenShotsList_.begin() + static_cast<std::ptrdiff_t>(index),
                             screenShotsList_.begin() + static_cast<std::ptrdiff_t>(index + k));
    }
  }
  auto popped = popToViewController(target, animated);
  if (!animated) {
    // The returned list holds the popped screens, so they are still alive when cleanOnBack()
    // reaches them.
    for (const auto& screen : popped) {
      if (auto* cleaning = dynamic_cast<CleansOnBack*>(screen.get())) cleaning->cleanOnBack();
    }
  }
  return popped;
}

void QVNavigationController::moveViewWithX(float x) {
  const ui::Rect screen = ui::Screen::main().bounds();
  const auto width = static_cast<float>(screen.width());
  x = std::max(std::min(x, width), 0.0f);
  if (const auto navigationView = viewIfLoaded()) {
    ui::Rect frame = navigationView->frame();
    frame.origin.x = x;
    navigationView->setFrame(frame);
  }
  if (blackMask_) blackMask_->setAlpha(x / kMaskSlope + kMaskAlphaAtRest);
  if (lastScreenShotView_) {
    // The backdrop moves more slowly than the top screen and both arrive together: with b = -200
    // and a width of 320, x = 160 puts it at 160 * 200 / 320 - 200 = -100, and x = 320 puts it at
    // 0. Before the first drag b is 0 and it stays at 0.
    const double b = startBackViewX_;
    const double factor = std::abs(std::trunc(b));
    lastScreenShotView_->setFrame({x * factor / width + b, 0, screen.width(), screen.height()});
  }
}

void QVNavigationController::makeBackgroundView() {
  const auto navigationView = view();
  const ui::Rect frame{0, 0, navigationView->frame().width(), navigationView->frame().height()};
  backgroundView_ = std::make_shared<ui::View>(frame);
  if (const auto superview = navigationView->superview()) {
    // Placed behind the navigation view as its sibling, so sliding that view to the right uncovers
    // it.
    superview->insertSubviewBelow(backgroundView_, navigationView.get());
  }
  blackMask_ = std::make_shared<ui::View>(frame);
  blackMask_->setBackgroundColor(ui::Color::black());
  backgroundView_->addSubview(blackMask_);
}

void QVNavigationController::beginDrag(ui::Point touch) {
  isMoving_ = true;
  startTouch_ = touch;
  // The background must exist before replaceBackdrop(), which inserts the picture only when there
  // is one to hold it. The start offset is likewise set before moveViewWithX(0), which uses it to
  // place the backdrop.
  if (!backgroundView_) makeBackgroundView();
  backgroundView_->setHidden(false);
  replaceBackdrop(screenShotsList_.empty() ? nullptr : screenShotsList_.back());
  startBackViewX_ = kStartBackViewX;
  moveViewWithX(0);
}

void QVNavigationController::endDrag(double distance) {
  const std::weak_ptr<QVNavigationController> weakSelf =
      std::static_pointer_cast<QVNavigationController>(shared_from_this());
  // A distance of exactly 100 does not pop; the screen slides back to 0.
  const bool pops = distance > kPopDistance;
  const float settleAt = pops ? static_cast<float>(ui::Screen::main().bounds().width()) : 0.0f;
  ui::animate(
      kSettleSeconds, [&] { moveViewWithX(settleAt); },
      [weakSelf, pops](bool) {
        const auto nav = weakSelf.lock();
        if (!nav) return;
        if (pops) {
          // Without animation, so the popped screen hears cleanOnBack.
          nav->customPopViewControllerWithLevel(1, false);
          // The slide left the whole navigation view off to the right. It now shows the screen
          // below, so it returns to 0 before the backdrop that stood in for that screen is hidden.
          if (const auto navigationView = nav->viewIfLoaded()) {
            ui::Rect frame = navigationView->frame();
            frame.origin.x = 0;
            navigationView->setFrame(frame);
          }
        }
        nav->isMoving_ = false;
        if (nav->backgroundView_) nav->backgroundView_->setHidden(true);
      });
}

void QVNavigationController::paningGestureReceive(ui::GestureRecognizer& recognizer) {
  // The root screen has nothing below it to go back to.
  if (viewControllers().size() < 2) return;
  const auto keyWindow = ui::Application::shared().keyWindow();
  // Measured in the window because the navigation view itself moves with the drag, which would
  // shift coordinates taken in it.
  const ui::Point touch = recognizer.locationInView(keyWindow.get());
  switch (recognizer.state()) {
    case ui::GestureState::Began:
      beginDrag(touch);
      break;
    case ui::GestureState::Ended:
      endDrag(touch.x - startTouch_.x);
      break;
    case ui::GestureState::Cancelled:
      // A distance of 0 never exceeds the pop limit, so a cancelled drag slides back.
      endDrag(0);
      break;
    default:
      // Without a drag in progress startTouch_ holds no useful origin, so the move is ignored.
      if (isMoving_) moveViewWithX(static_cast<float>(touch.x - startTouch_.x));
      break;
  }
}

bool QVNavigationController::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& /*recognizer*/,
                                                                 const ui::Touch& touch) {
  const auto touched = touch.view();
  if (!touched) return true;
  if (touched->className() == kTableCellContentClass) return false;
  // The content view's direct subviews, such as a label in the row, count as the cell's content
  // too; the search goes no further up than this one superview.
  const auto superview = touched->superview();
  return !(superview && superview->className() == kTableCellContentClass);
}

bool QVNavigationController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const {
  return orientation == InterfaceOrientation::Portrait || orientation == InterfaceOrientation::PortraitUpsideDown;
}
