/*
 * Sets the view's own transform to identity and plays the scales as a keyframe animation over it,
 * so the view is at full size afterwards.
 */
#include "platform/ui/SpringIn.h"

#include <memory>

#include "platform/ui/Animation.h"
#include "platform/ui/View.h"

namespace platform::ui {

void springIn(View& view, double seconds, const std::string& key) {
  view.setTransform(AffineTransform::identity());
  auto spring = std::make_shared<KeyframeAnimation>(keypath::kTransform);
  for (const double s : {0.1, 1.2, 0.9, 1.0}) spring->values.emplace_back(AffineTransform::scale(s, s));
  spring->duration = seconds;
  view.addAnimation(spring, key);
}

}  // namespace platform::ui
