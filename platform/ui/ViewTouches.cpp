// The touch side of View: hit testing, the responder chain and attached gesture recognizers.
#include <algorithm>

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

namespace {

// Views this transparent are treated as absent by hit testing, as on the device.
constexpr double kMinimumHitAlpha = 0.01;

// A point in the superview's coordinates, in `sub`'s own coordinates (model values).
Point pointInSubview(const View& sub, Point p) {
  const Point c = sub.center();
  Point d{p.x - c.x, p.y - c.y};
  if (!sub.transform().isIdentity()) d = sub.transform().inverted().apply(d);
  const Rect b = sub.bounds();
  return {d.x + b.x() + b.width() / 2, d.y + b.y() + b.height() / 2};
}

}  // namespace

std::shared_ptr<View> View::hitTest(Point p) {
  if (isHidden() || !isUserInteractionEnabled() || alpha() < kMinimumHitAlpha) return nullptr;
  if (!pointInside(p)) return nullptr;
  // A handler called during the walk could change the subviews: walk a copy.
  const auto children = subviews_;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (auto hit = (*it)->hitTest(pointInSubview(**it, p))) return hit;
  }
  return shared_from_this();
}

Responder* View::nextResponder() const {
  if (auto controller = controller_.lock()) return controller.get();
  return superview_.lock().get();
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  if (auto old = recognizer->view()) {
    if (old.get() == this) return;
    old->removeGestureRecognizer(recognizer.get());
  }
  recognizers_.push_back(recognizer);
  recognizer->attachTo(shared_from_this());
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto it =
      std::find_if(recognizers_.begin(), recognizers_.end(), [&](const auto& r) { return r.get() == recognizer; });
  if (it == recognizers_.end()) return;
  const auto keep = *it;  // detaching may run its actions (a cancelled gesture)
  recognizers_.erase(it);
  keep->detach();
}

}  // namespace platform::ui
