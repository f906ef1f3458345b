#include "WayBackAudit.h"

#include <memory>

#include "platform/ui/Application.h"
#include "platform/ui/BackCommand.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "screens/BaseUIViewController.h"

namespace {

namespace ui = platform::ui;

std::string nameOf(const std::shared_ptr<ui::ViewController>& screen) { return screen ? screen->className() : "none"; }

// What a press on the control reaches instead of it when nothing of it can be pressed (something
// lies over all of it); none when some of it takes a press. A catcher of taps around a panel is
// pressed beside the panel: a grid of points over the control is tried.
std::optional<std::string> whatCovers(const std::shared_ptr<ui::Control>& control) {
  const auto window = control->window();
  if (!window) return "no window";
  constexpr int kGrid = 5;
  const auto b = control->bounds();
  std::shared_ptr<ui::View> cover;
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      const ui::Point inControl{b.minX() + b.width() * (i + 0.5) / kGrid, b.minY() + b.height() * (j + 0.5) / kGrid};
      const auto point = control->convertPointTo(inControl, window.get());
      // Controls slid out of the window (a room's, hidden until a tap) come back with a tap; the
      // back command presses them all the same.
      if (!window->bounds().contains(point)) return std::nullopt;
      const auto hit = window->hitTest(point);
      for (auto view = hit; view; view = view->superview()) {
        if (view == control) return std::nullopt;
      }
      if (!cover) cover = hit;
    }
  }
  return cover ? cover->className() : "nothing";
}

}  // namespace

std::optional<std::string> deadEndShown() {
  const auto target = ui::backTarget();
  switch (target.kind) {
    case ui::BackTarget::Kind::kOverlay:
      return std::nullopt;
    case ui::BackTarget::Kind::kNowhere: {
      if (target.overlay) return "an overlay that Escape cannot close (" + target.overlay->className() + ")";
      const auto stack = target.screen ? target.screen->navigationController() : nullptr;
      const bool root = stack && stack->viewControllers().size() == 1 && stack->topViewController() == target.screen &&
                        !stack->presentingViewController();
      if (!target.screen || root) return std::nullopt;
      return "the screen " + nameOf(target.screen) + " has no way back";
    }
    case ui::BackTarget::Kind::kScreen:
    case ui::BackTarget::Kind::kPop: {
      // A screen's own control must be where a user can press it.
      const auto screen = std::dynamic_pointer_cast<BaseUIViewController>(target.screen);
      // A popup of the screen's own goes first; its controls lie under it meanwhile.
      if (!screen || !screen->isViewLoaded() || screen->showsBackOverlay()) return std::nullopt;
      const auto control = BaseUIViewController::wayBackControl(screen->view());
      if (!control) return std::nullopt;
      if (const auto cover = whatCovers(control)) {
        return "the way back of " + nameOf(target.screen) + " (" + control->className() + ") is behind " + *cover;
      }
      return std::nullopt;
    }
  }
  return std::nullopt;
}
