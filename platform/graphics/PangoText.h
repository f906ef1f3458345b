#pragma once

#include <pango/pangocairo.h>

#include <memory>
#include <optional>
#include <string_view>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextMeasurer.h"

// Text layout with Pango for measuring and drawing. Internal to the kit; main thread only.
namespace platform::graphics::pango {

struct GObjectUnref {
  void operator()(void* p) const { g_object_unref(p); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;
using ContextPtr = std::unique_ptr<PangoContext, GObjectUnref>;

// The font options every layout uses: outlines not hinted, metrics not rounded, so a text
// measures the same at every scale and draws where it was measured.
void applyFontOptions(PangoContext* context);

// The context for measuring (user units = points, no transform).
PangoContext* measuringContext();

struct LayoutSpec {
  double width = 0;  // <= 0: one line, no wrapping
  LineBreakMode mode = LineBreakMode::WordWrap;
  int maxLines = 0;   // 0: no limit
  double height = 0;  // with maxLines 0 and a truncating mode: the last line that fits is cut
  TextAlignment alignment = TextAlignment::Left;
};

LayoutPtr makeLayout(PangoContext* context, std::string_view text, const Font& font, const LayoutSpec& spec);
LayoutPtr makeAttributedLayout(PangoContext* context, const AttributedString& text, const Font& baseFont,
                               std::optional<Color> baseColor, const LayoutSpec& spec);

// Width of the widest line and height of the first `maxLines` lines (all when 0), in points.
Size layoutSize(PangoLayout* layout, int maxLines);

}  // namespace platform::graphics::pango
