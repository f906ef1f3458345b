/*
 * Turns text, fonts and layout specs into Pango layouts and reads sizes back from them in points.
 * The two layout makers share the same steps: describe the font, apply the spec, set the text; the
 * attributed one then lays fonts and colours over byte ranges. PangoTextMeasurer builds such
 * layouts on one shared measuring context and passes them to layoutSize. Pango counts in units of
 * 1/PANGO_SCALE point, so lengths are multiplied on the way in and divided on the way out.
 */
#include "platform/graphics/PangoText.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform::graphics::pango {

namespace {

// The caller owns the result and must free it. Sizes under one point are raised to one; 12 points
// become 12 × 1024 = 12288 Pango units.
PangoFontDescription* describe(const Font& font) {
  PangoFontDescription* d = pango_font_description_new();
  pango_font_description_set_family(d, Font::kFamily);
  pango_font_description_set_weight(d, font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // Absolute size: one point is one user unit, whatever the resolution.
  pango_font_description_set_absolute_size(d, std::max(1.0, font.pointSize()) * PANGO_SCALE);
  return d;
}

// Justified falls to left here, which places the lines that justification leaves short; applySpec
// turns on the stretching itself.
PangoAlignment toPango(TextAlignment a) {
  switch (a) {
    case TextAlignment::Center:
      return PANGO_ALIGN_CENTER;
    case TextAlignment::Right:
      return PANGO_ALIGN_RIGHT;
    default:
      return PANGO_ALIGN_LEFT;
  }
}

// Works on a fresh layout: without a width or a truncating mode, the ellipsize and height settings
// are left at Pango's defaults.
void applySpec(PangoLayout* layout, const LayoutSpec& spec) {
  if (spec.width > 0) {
    pango_layout_set_width(layout, int(std::lround(spec.width * PANGO_SCALE)));
    // Outside CharWrap, lines break between words, and inside a word only when it does not fit on
    // a line by itself.
    pango_layout_set_wrap(layout, spec.mode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_width(layout, -1);
  }
  pango_layout_set_alignment(layout, toPango(spec.alignment));
  pango_layout_set_justify(layout, spec.alignment == TextAlignment::Justified);
  PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
  switch (spec.mode) {
    case LineBreakMode::TruncateHead:
      ellipsize = PANGO_ELLIPSIZE_START;
      break;
    case LineBreakMode::TruncateMiddle:
      ellipsize = PANGO_ELLIPSIZE_MIDDLE;
      break;
    case LineBreakMode::TruncateTail:
      ellipsize = PANGO_ELLIPSIZE_END;
      break;
    default:
      break;
  }
  // Pango ellipsizes against the layout's width, so without one there is nothing to cut to. The
  // line limit is set only here; for wrapping modes the layout keeps all its lines and layoutSize
  // does the limiting.
  if (spec.width > 0 && ellipsize != PANGO_ELLIPSIZE_NONE) {
    pango_layout_set_ellipsize(layout, ellipsize);
    // A negative height is a line count: the last allowed line is the one ellipsized.
    if (spec.maxLines > 0)
      pango_layout_set_height(layout, -spec.maxLines);
    else if (spec.height > 0)
      pango_layout_set_height(layout, int(std::lround(spec.height * PANGO_SCALE)));
    else
      pango_layout_set_height(layout, -1);
  }
}

}  // namespace

// Layouts take these options from their context, so a context used for drawing needs this call as
// much as the measuring one, or text would be drawn at other widths than measured.
void applyFontOptions(PangoContext* context) {
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context, o);
  // The context keeps its own copy, so ours is freed.
  cairo_font_options_destroy(o);
  // Pango rounds glyph positions to whole units by default, which would make widths depend
  // on the scale.
  pango_context_set_round_glyph_positions(context, FALSE);
}

// Made on the first call and kept in a static; callers borrow the pointer and must not unref it.
PangoContext* measuringContext() {
  static ContextPtr context = [] {
    // The default font map belongs to Pango and is not released here, unlike the context created
    // from it.
    PangoFontMap* map = pango_cairo_font_map_get_default();
    ContextPtr c(pango_font_map_create_context(map));
    applyFontOptions(c.get());
    return c;
  }();
  return context.get();
}

LayoutPtr makeLayout(PangoContext* context, std::string_view text, const Font& font, const LayoutSpec& spec) {
  LayoutPtr layout(pango_layout_new(context));
  PangoFontDescription* d = describe(font);
  pango_layout_set_font_description(layout.get(), d);
  // The layout has copied the description.
  pango_font_description_free(d);
  // In this mode a line break in the text is shown as a glyph instead of starting a new line,
  // which keeps the layout to one line.
  if (spec.width <= 0) pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  applySpec(layout.get(), spec);
  // The length is passed explicitly because a string_view need not end in a zero byte.
  pango_layout_set_text(layout.get(), text.data(), int(text.size()));
  return layout;
}

// Pango attributes address the text by byte offsets, so the runs must join, in order, to exactly
// the string that text() gives. Runs "Hi " and "中" cover bytes 0 to 3 and 3 to 6, each end being
// exclusive.
LayoutPtr makeAttributedLayout(PangoContext* context, const AttributedString& text, const Font& baseFont,
                               std::optional<Color> baseColor, const LayoutSpec& spec) {
  LayoutPtr layout(pango_layout_new(context));
  PangoFontDescription* d = describe(baseFont);
  pango_layout_set_font_description(layout.get(), d);
  pango_font_description_free(d);
  if (spec.width <= 0) pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  applySpec(layout.get(), spec);
  const std::string all = text.text();
  pango_layout_set_text(layout.get(), all.data(), int(all.size()));
  PangoAttrList* attrs = pango_attr_list_new();
  // Maps 0…1 to Pango's 16-bit channels, clamping first so that out-of-range values cannot wrap
  // around: 0.5 gives 32768 and 1.2 gives 65535.
  auto to16 = [](double v) { return guint16(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); };
  unsigned start = 0;
  for (const auto& run : text.runs()) {
    const unsigned end = start + unsigned(run.text.size());
    // A run without a font keeps the layout's base font.
    if (run.font) {
      PangoFontDescription* rd = describe(*run.font);
      PangoAttribute* a = pango_attr_font_desc_new(rd);
      pango_font_description_free(rd);
      a->start_index = start;
      a->end_index = end;
      // The list takes ownership of the attribute, so it is not freed here.
      pango_attr_list_insert(attrs, a);
    }
    // With neither a run colour nor a base colour no attribute is added, and the text takes
    // whatever colour is current when drawn.
    const std::optional<Color> c = run.color ? run.color : baseColor;
    if (c) {
      PangoAttribute* fg = pango_attr_foreground_new(to16(c->r), to16(c->g), to16(c->b));
      fg->start_index = start;
      fg->end_index = end;
      pango_attr_list_insert(attrs, fg);
      // Pango's foreground attribute has no alpha channel, so opacity needs an attribute of its
      // own over the same range.
      PangoAttribute* alpha = pango_attr_foreground_alpha_new(to16(c->a));
      alpha->start_index = start;
      alpha->end_index = end;
      pango_attr_list_insert(attrs, alpha);
    }
    start = end;
  }
  pango_layout_set_attributes(layout.get(), attrs);
  // The layout holds its own reference to the list; this drops ours.
  pango_attr_list_unref(attrs);
  return layout;
}

// Walks the laid-out lines, taking the widest and adding up heights. With maxLines 2, a layout of
// five lines counts only its first two, for the width as well.
Size layoutSize(PangoLayout* layout, int maxLines) {
  const int count = pango_layout_get_line_count(layout);
  const int used = maxLines > 0 ? std::min(count, maxLines) : count;
  double width = 0, height = 0;
  PangoLayoutIter* it = pango_layout_get_iter(layout);
  for (int i = 0; i < used; ++i) {
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    width = std::max(width, double(logical.width) / PANGO_SCALE);
    // Line extents include the spacing that belongs to each line.
    height += double(logical.height) / PANGO_SCALE;
    if (!pango_layout_iter_next_line(it)) break;
  }
  pango_layout_iter_free(it);
  return {width, height};
}

namespace {

// Measures on the shared context. Empty text is answered with a zero size up front, since Pango
// gives even an empty layout one line's height.
class PangoTextMeasurer : public TextMeasurer {
 public:
  Size lineSize(std::string_view text, const Font& font) override {
    if (text.empty()) return {};
    auto layout = makeLayout(measuringContext(), text, font, {});
    return layoutSize(layout.get(), 0);
  }

  Size wrappedSize(std::string_view text, const Font& font, double width, LineBreakMode mode, int maxLines) override {
    if (text.empty()) return {};
    LayoutSpec spec;
    spec.width = width > 0 ? width : 0;
    // Truncating modes are measured as word wrapping, so the size comes from the uncut text,
    // limited to maxLines by layoutSize.
    spec.mode = mode == LineBreakMode::CharWrap ? LineBreakMode::CharWrap : LineBreakMode::WordWrap;
    auto layout = makeLayout(measuringContext(), text, font, spec);
    // makeLayout turned this mode on for lack of a width; turning it off lets line breaks in the
    // text start new lines again.
    if (width <= 0) pango_layout_set_single_paragraph_mode(layout.get(), FALSE);
    return layoutSize(layout.get(), maxLines);
  }

  Size attributedSize(const AttributedString& text, const Font& base, double width) override {
    if (text.empty()) return {};
    LayoutSpec spec;
    spec.width = width > 0 ? width : 0;
    // No base colour is passed because colour does not affect the size.
    auto layout = makeAttributedLayout(measuringContext(), text, base, std::nullopt, spec);
    return layoutSize(layout.get(), 0);
  }

  double lineHeight(const Font& font) override {
    // Mixes Latin and Chinese characters so that the height covers the fonts Pango picks for both
    // scripts.
    auto layout = makeLayout(measuringContext(), "Ag中", font, {});
    return layoutSize(layout.get(), 0).height;
  }
};

}  // namespace

}  // namespace platform::graphics::pango

namespace platform::graphics {

std::shared_ptr<TextMeasurer> TextMeasurer::makeDefault() { return std::make_shared<pango::PangoTextMeasurer>(); }

}  // namespace platform::graphics
