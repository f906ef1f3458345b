#pragma once

#include <string>

#include "platform/ui/Animation.h"

// One step of a gift animation: a named block of `seconds` with the kit's default curve; its
// completion is set by the caller.
inline platform::ui::AnimationParams animationStep(std::string name, double seconds) {
  platform::ui::AnimationParams params;
  params.name = std::move(name);
  params.duration = seconds;
  return params;
}
