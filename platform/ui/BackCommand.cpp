#include "platform/ui/BackCommand.h"

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// Front to back: the subviews' last first, each before its superview.
bool backFromViews(const std::shared_ptr<View>& view) {
  if (view->isHidden() || view->alpha() < 0.01) return false;
  const auto subviews = view->subviews();  // a copy: a handler may change the tree
  for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
    if (backFromViews(*it)) return true;
  }
  auto* handler = dynamic_cast<BackHandler*>(view.get());
  return handler && handler->handleBack();
}

bool backFromScreens(const std::shared_ptr<Window>& window) {
  std::shared_ptr<NavigationController> navigation;
  for (auto vc = window->rootViewController(); vc;) {
    if (auto presented = vc->presentedViewController()) {
      vc = presented;
    } else if (auto stack = std::dynamic_pointer_cast<NavigationController>(vc)) {
      navigation = stack;
      vc = stack->topViewController();
    } else {
      break;
    }
  }
  if (!navigation) return false;
  const auto top = navigation->topViewController();
  if (auto* handler = dynamic_cast<BackHandler*>(top.get()); handler && handler->handleBack()) return true;
  if (navigation->viewControllers().size() < 2) return false;
  navigation->popViewControllerAnimated(true);
  return true;
}

}  // namespace

bool goBack() {
  auto& app = Application::shared();
  const auto windows = app.windows();  // back to front
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!(*it)->isHidden() && backFromViews(*it)) return true;
  }
  const auto key = app.keyWindow();
  return key && backFromScreens(key);
}

}  // namespace platform::ui
