#pragma once

#include <functional>
#include <memory>

#include "platform/ui/Animation.h"

namespace platform::ui {

// Animates `changes` (a view animation block with `params`) and then runs `after(view)` while
// `view` still lives, whether the animation finished or was cut short. The overlays end their
// fades this way. Main thread only.
template <class V>
void animateThen(const std::shared_ptr<V>& view, AnimationParams params, const std::function<void()>& changes,
                 std::function<void(V&)> after) {
  std::weak_ptr<V> weak = view;
  params.completion = [weak, after = std::move(after)](bool) {
    if (auto v = weak.lock()) after(*v);
  };
  animate(params, changes);
}

}  // namespace platform::ui
