#pragma once

// The graphics library's types under the kit's names: ui::Rect is graphics::Rect, ui::Image is
// graphics::Image. The kit and the screens above it speak of them as their own; the libraries
// below the kit (foundation, the data service, the media engine) use the graphics names.
#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/ContentMode.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextMeasurer.h"

namespace platform::ui {
using namespace platform::graphics;  // NOLINT(google-build-using-namespace): one vocabulary
}  // namespace platform::ui
