/*
 * Works out where the back command leads, then goes there. backTarget searches the visible windows
 * from the front for a view that answers, and falls back to the key window's top screen. That
 * search only asks backAnswer, so it can be run on its own; goBack acts on its result.
 */
#include "platform/ui/BackCommand.h"

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// Front to back: the subviews' last first, each before its superview. The first handler that does
// not pass answers.
std::shared_ptr<View> answeringOverlay(const std::shared_ptr<View>& view, BackAnswer& answer) {
  // Rules out the whole subtree, handlers inside it included. An alpha of 0.005 is skipped, 0.01
  // is still asked.
  if (view->isHidden() || view->alpha() < 0.01) return nullptr;
  const auto subviews = view->subviews();  // a copy: a handler may change the tree
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (auto found = answeringOverlay(*it, answer)) return found;
  }
  auto* handler = dynamic_cast<BackHandler*>(view.get());
  if (!handler) return nullptr;
  answer = handler->backAnswer();
  // A holding view is returned as well, which ends the search before anything beneath it is asked.
  return answer == BackAnswer::kPass ? nullptr : view;
}

BackTarget screenTarget(const std::shared_ptr<Window>& window) {
  BackTarget target;
  std::shared_ptr<NavigationController> navigation;
  std::shared_ptr<ViewController> top;
  // A presented screen wins over a stack's own top. If a stack [A, B] presents nothing itself but
  // B presents C, the walk goes stack, B, C and ends with C as `top`.
  for (auto vc = window->rootViewController(); vc;) {
    top = vc;
    if (auto presented = vc->presentedViewController()) {
      vc = presented;
    } else if (auto stack = std::dynamic_pointer_cast<NavigationController>(vc)) {
      navigation = stack;
      vc = stack->topViewController();
    } else {
      break;
    }
  }
  target.screen = top;
  if (!top) return target;
  if (auto* handler = dynamic_cast<BackHandler*>(top.get()); handler && handler->backAnswer() == BackAnswer::kGoes) {
    target.kind = BackTarget::Kind::kScreen;
  } else if (navigation && navigation->topViewController() == top && navigation->viewControllers().size() >= 2) {
    // Needs two controllers: B goes in [A, B], but A alone stays. A screen presented over the
    // stack is not its top, so it is not popped.
    target.kind = BackTarget::Kind::kPop;
  }
  return target;
}

}  // namespace

BackTarget backTarget() {
  auto& app = Application::shared();
  const auto windows = app.windows();  // back to front
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if ((*it)->isHidden()) continue;
    BackAnswer answer = BackAnswer::kPass;
    if (auto overlay = answeringOverlay(*it, answer)) {
      BackTarget target;
      // A holding overlay gives kNowhere with `overlay` set, which goBack tells apart from a
      // screen with no way back.
      target.kind = answer == BackAnswer::kGoes ? BackTarget::Kind::kOverlay : BackTarget::Kind::kNowhere;
      target.overlay = std::move(overlay);
      return target;
    }
  }
  // Overlays are sought in every visible window, the screen only in the key one. Without a key
  // window the target stays empty and goBack answers false.
  const auto key = app.keyWindow();
  return key ? screenTarget(key) : BackTarget{};
}

bool goBack() {
  const auto target = backTarget();
  switch (target.kind) {
    case BackTarget::Kind::kOverlay:
      // The reference cast cannot throw, as backTarget chose this view through the same cast.
      // `target` keeps the view alive even if the handler takes it out of the tree.
      return dynamic_cast<BackHandler&>(*target.overlay).handleBack();
    case BackTarget::Kind::kScreen:
      return dynamic_cast<BackHandler&>(*target.screen).handleBack();
    case BackTarget::Kind::kPop:
      if (const auto stack = target.screen->navigationController()) {
        stack->popViewControllerAnimated(true);
        return true;
      }
      return false;
    case BackTarget::Kind::kNowhere:
      // An overlay that holds the back keeps it from the screen under it.
      return target.overlay != nullptr;
  }
  return false;
}

}  // namespace platform::ui
