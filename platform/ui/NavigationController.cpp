/*
 * Keeps a stack of child controllers and swaps the top one's view inside its own container view.
 * Push, pop and replacement each settle a running transition, update the stack and the parent
 * links at once, and then hand the old and new tops to one shared transition routine. That routine
 * does the opening half immediately and stores the closing half as a closure, which runs at once
 * or from a delayed call on the main run loop. Before the container is loaded only the stack
 * changes, and loading it installs the current top.
 */
#include "platform/ui/NavigationController.h"

#include <algorithm>

#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {
constexpr char kTransitionName[] = "navigationTransition";
}

NavigationController::~NavigationController() = default;

std::shared_ptr<ViewController> NavigationController::topViewController() const {
  return stack_.empty() ? nullptr : stack_.back();
}

void NavigationController::loadView() {
  auto container = std::make_shared<View>(Screen::main().bounds());
  setView(container);
  if (auto top = topViewController()) {
    const auto topView = top->view();
    topView->setFrame(container->bounds());
    topView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    container->addSubview(topView);
  }
}

void NavigationController::viewDidLoad() {}

// Only the fully appeared state counts. While the controller itself is still appearing or
// disappearing, changes to the stack run unanimated and send the children no appearance calls from
// here.
bool NavigationController::isOnScreen() const { return appearanceState() == AppearanceState::Appeared; }

void NavigationController::finishTransition() {
  if (!pendingFinish_) return;
  // Without this, the delayed call of a transition finished early would cut the next one short:
  // with pushes at 0 and 0.1 s, the second would end at 0.35 instead of 0.45 s.
  RunLoop::main().cancelPerforms(this, kTransitionName);
  // The member is emptied before the closure runs, so a callback that calls back in here finds
  // nothing pending, and one that starts a new transition can store its own closure.
  std::exchange(pendingFinish_, nullptr)();
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers) {
  finishTransition();
  std::erase(controllers, nullptr);
  const auto from = topViewController();
  const auto old = stack_;
  stack_.clear();
  // Controllers in both lists keep their parent link. Going from [A, B, C] to [A, C] detaches only
  // B, and as C is still on top no transition runs.
  for (const auto& c : old) {
    if (std::find(controllers.begin(), controllers.end(), c) == controllers.end()) {
      c->willMoveToParentViewController(nullptr);
      c->removeFromParentViewController();
    }
  }
  for (const auto& c : controllers) {
    if (std::find(stack_.begin(), stack_.end(), c) != stack_.end()) continue;  // listed twice
    if (c->parentViewController().get() != this) addChildViewController(c);
    stack_.push_back(c);
  }
  const auto to = topViewController();
  if (to != from) transition(from, to, true, false);
}

void NavigationController::pushViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
  if (!controller || controller.get() == this) return;
  if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
  finishTransition();
  const auto from = topViewController();
  addChildViewController(controller);
  stack_.push_back(controller);
  transition(from, controller, true, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewControllerAnimated(bool animated) {
  if (stack_.size() < 2) return nullptr;
  // Popping to the second from the top removes exactly one controller, so the last element of the
  // answer is the old top.
  auto popped = popToViewController(stack_[stack_.size() - 2].get(), animated);
  return popped.empty() ? nullptr : popped.back();
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToViewController(const ViewController* target,
                                                                                       bool animated) {
  auto it = std::find_if(stack_.begin(), stack_.end(), [&](const auto& c) { return c.get() == target; });
  if (it == stack_.end() || it + 1 == stack_.end()) return {};
  finishTransition();
  // Copied before the erase, so these handles keep the popped controllers alive through detaching
  // and the transition. For [A, B, C] with target A this holds B and C, and only C takes part in
  // the transition as the old top.
  std::vector<std::shared_ptr<ViewController>> popped(it + 1, stack_.end());
  stack_.erase(it + 1, stack_.end());
  for (const auto& c : popped) {
    c->willMoveToParentViewController(nullptr);
    c->removeFromParentViewController();
  }
  transition(popped.back(), topViewController(), false, animated);
  return popped;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewControllerAnimated(bool animated) {
  if (stack_.empty()) return {};
  return popToViewController(stack_.front().get(), animated);
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool push, bool animated) {
  const auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
  const auto container = viewIfLoaded();
  if (!container || !to) {
    // Nothing shown yet: the top's view goes in when the view loads.
    if (push && to) to->didMoveToParentViewController(this);
    return;
  }
  const bool onScreen = isOnScreen();
  // The delegate is told the effective value: an animated request made off screen is reported as
  // not animated.
  animated = animated && onScreen;
  if (auto d = delegate()) d->willShowViewController(*this, *to, animated);

  const auto toView = to->view();
  const auto fromView = from ? from->viewIfLoaded() : nullptr;
  if (onScreen) {
    if (from) from->beginAppearanceTransition(false, animated);
    to->beginAppearanceTransition(true, animated);
  }
  const Rect bounds = container->bounds();
  toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  toView->setFrame(bounds);
  if (push || !fromView) {
    container->addSubview(toView);
  } else {
    // On a pop the new top goes underneath, so it is uncovered as the old view slides away.
    container->insertSubviewBelow(toView, fromView.get());
  }
  if (animated) {
    // The new screen slides in from the right; a popped one slides out to the right.
    if (push) {
      toView->setFrame(bounds.offsetBy(bounds.width(), 0));
      animate(kTransitionSeconds, [&] { toView->setFrame(bounds); });
    } else if (fromView) {
      animate(kTransitionSeconds, [&] { fromView->setFrame(bounds.offsetBy(bounds.width(), 0)); });
    }
  }

  std::weak_ptr<NavigationController> weakSelf = self;
  // Stored in the controller itself, so it holds that controller weakly to avoid a cycle, but
  // holds both children strongly because a popped one may have no other owner by now. The captured
  // onScreen makes each begun appearance change get its matching end, even if the controller has
  // left the screen meanwhile.
  pendingFinish_ = [weakSelf, from, to, push, onScreen, animated] {
    const auto nav = weakSelf.lock();
    if (!nav) return;
    if (from) {
      if (auto v = from->viewIfLoaded(); v && v->superview() == nav->viewIfLoaded()) v->removeFromSuperview();
      // A popped view ends one width to the right; resetting its frame lets it be shown again in
      // place.
      if (auto v = from->viewIfLoaded()) v->setFrame(nav->viewIfLoaded()->bounds());
      if (onScreen) from->endAppearanceTransition();
    }
    if (onScreen) to->endAppearanceTransition();
    if (push) to->didMoveToParentViewController(nav.get());
    if (auto d = nav->delegate()) d->didShowViewController(*nav, *to, animated);
  };
  if (!animated) {
    finishTransition();
  } else {
    RunLoop::main().performAfterDelay(self, kTransitionName, seconds(kTransitionSeconds),
                                      [](NavigationController& nav) { nav.finishTransition(); });
  }
}

}  // namespace platform::ui
