#pragma once

#include "liveroom/QVMicUserItem.h"
#include "platform/ui/Graphics.h"

// Where a slot's video sits in its 320 x 240 page: the configured standard size as it is, an
// unknown size (zero or less) as the whole page, any other size fitted into the page with its
// ratio kept (the width fills it when the video is at least 4:3, else the height).
struct VideoPlacement {
  static constexpr double kPageWidth = 320;
  static constexpr double kPageHeight = 240;

  [[nodiscard]] static platform::ui::Rect frameFor(bool isStandardSize, VideoSize actualSize);
};
