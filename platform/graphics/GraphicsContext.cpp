/*
 * Draws shapes, pictures and text, given in points, through Cairo and Pango onto one borrowed
 * context. Shapes are rebuilt as the context's current path, then filled, stroked or clipped.
 * Pictures are painted as one or nine slices, each through a pattern matrix. Text is laid out by
 * Pango from a spec derived from the rectangle and style, then aligned and cut. Clips and matrices
 * needed for a single picture or text are bracketed by save and restore, while the colour is set
 * anew by each fill, stroke or text call. The line queries share the drawing calls' spec, so both
 * must change together.
 */
#include "platform/graphics/GraphicsContext.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "platform/graphics/Image.h"
#include "platform/graphics/PangoText.h"

namespace platform::graphics {

// Takes no reference on `cr`, so the Cairo context must outlive this object. The scale is only
// recorded here, not applied.
GraphicsContext::GraphicsContext(cairo_t* cr, double scale) : cr_(cr), scale_(scale) {}

// The Pango context is made by the first text call, so it is still null if no text was drawn.
GraphicsContext::~GraphicsContext() {
  if (pango_) g_object_unref(pango_);
}

// Each save needs its restore. Matrix, clip and source colour come back; the current path is not
// part of the saved state.
void GraphicsContext::save() { cairo_save(cr_); }
void GraphicsContext::restore() { cairo_restore(cr_); }
void GraphicsContext::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }

// The new transform applies before those already in force: x' = a·x + c·y + tx, y' = b·x + d·y +
// ty, and the result then goes through the earlier matrix.
void GraphicsContext::concat(const AffineTransform& t) {
  cairo_matrix_t m;
  cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
  cairo_transform(cr_, &m);
}

// A clip only ever shrinks the drawable area; the way back is the restore of an earlier save.
void GraphicsContext::clipToRect(const Rect& r) {
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_clip(cr_);
}

// An empty path clips everything away, so nothing drawn afterwards shows until a restore.
void GraphicsContext::clipToPath(const Path& p) {
  appendPath(p);
  cairo_clip(cr_);
}

void GraphicsContext::setColor(Color c) { cairo_set_source_rgba(cr_, c.r, c.g, c.b, c.a); }

// Replaces the context's path, so leftover segments never join the new shape. `current` follows
// the pen because a quadratic needs its start point to become a cubic. The caller's fill, stroke
// or clip then consumes the path.
void GraphicsContext::appendPath(const Path& p) {
  cairo_new_path(cr_);
  Point current{};
  for (const auto& e : p.elements()) {
    switch (e.op) {
      case Path::Op::MoveTo:
        cairo_move_to(cr_, e.p[0].x, e.p[0].y);
        current = e.p[0];
        break;
      case Path::Op::LineTo:
        cairo_line_to(cr_, e.p[0].x, e.p[0].y);
        current = e.p[0];
        break;
      case Path::Op::QuadTo: {
        // A quadratic as the cubic with the same shape.
        const Point c1{current.x + 2.0 / 3 * (e.p[0].x - current.x), current.y + 2.0 / 3 * (e.p[0].y - current.y)};
        // Each inner control lies two thirds of the way from an end point to the quadratic's
        // control: from (0,0) via (3,3) to (6,0) they are (2,2) and (4,2).
        const Point c2{e.p[1].x + 2.0 / 3 * (e.p[0].x - e.p[1].x), e.p[1].y + 2.0 / 3 * (e.p[0].y - e.p[1].y)};
        cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, e.p[1].x, e.p[1].y);
        current = e.p[1];
        break;
      }
      case Path::Op::CurveTo:
        cairo_curve_to(cr_, e.p[0].x, e.p[0].y, e.p[1].x, e.p[1].y, e.p[2].x, e.p[2].y);
        current = e.p[2];
        break;
      case Path::Op::Close:
        cairo_close_path(cr_);
        break;
    }
  }
}

// The rectangle joins any path already in the context, so code drawing through cairo() should
// leave none behind.
void GraphicsContext::fillRect(const Rect& r, Color c) {
  if (c.isClear()) return;
  setColor(c);
  cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
  cairo_fill(cr_);
}

void GraphicsContext::fillPath(const Path& p, Color c) {
  if (c.isClear()) return;
  setColor(c);
  appendPath(p);
  cairo_fill(cr_);
}

// The line straddles the path, half its width on each side, and the width is scaled by the matrix
// in force at the stroke.
void GraphicsContext::strokePath(const Path& p, Color c, double lineWidth) {
  if (c.isClear() || lineWidth <= 0) return;
  setColor(c);
  appendPath(p);
  cairo_set_line_width(cr_, lineWidth);
  cairo_stroke(cr_);
}

namespace {

// One slice of a picture: source rectangle in pixels to destination rectangle in points.
void drawSlice(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh, const Rect& d,
               double alpha, bool tile) {
  // Absent caps give slices of zero size. Leaving here also keeps the divisions by the destination
  // size below defined.
  if (sw <= 0 || sh <= 0 || d.width() <= 0 || d.height() <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, d.x(), d.y(), d.width(), d.height());
  cairo_clip(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  cairo_matrix_t m;
  if (tile) {
    // Repeat the slice at its own size: a sub-surface keeps the repeat inside the slice.
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_pattern_destroy(pattern);
    pattern = cairo_pattern_create_for_surface(sub);
    // The pattern holds its own reference, so the sub-surface lives until the pattern is
    // destroyed.
    cairo_surface_destroy(sub);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_matrix_init_identity(&m);
    cairo_matrix_translate(&m, -d.x(), -d.y());
  } else {
    // Padding repeats the picture's border pixels, so filtering at its outer edge does not blend
    // in transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    // A pattern matrix maps destination to source, and the last call here applies first. With sx
    // 10 and sw 20 drawn at x 100, 40 wide, the point 120 becomes 20, then 10, then source pixel
    // 20, the middle of the slice.
    cairo_matrix_init_translate(&m, sx, sy);
    cairo_matrix_scale(&m, sw / d.width(), sh / d.height());
    cairo_matrix_translate(&m, -d.x(), -d.y());
  }
  cairo_pattern_set_matrix(pattern, &m);
  cairo_set_source(cr, pattern);
  // Paint covers the whole clip, which is why the clip to the destination has to be set first.
  cairo_paint_with_alpha(cr, alpha);
  cairo_pattern_destroy(pattern);
  cairo_restore(cr);
}

}  // namespace

void GraphicsContext::drawImage(const Image& image, const Rect& dest, double alpha) {
  if (dest.width() <= 0 || dest.height() <= 0 || alpha <= 0) return;
  cairo_surface_t* surface = image.surface();
  const double s = image.scale();
  const double pw = image.pixelWidth(), ph = image.pixelHeight();
  if (!image.capInsets()) {
    drawSlice(cr_, surface, 0, 0, pw, ph, dest, alpha, false);
    return;
  }
  // Nine slices: caps in points, clamped so that opposite caps never overlap.
  EdgeInsets c = *image.capInsets();
  // The left and top caps win: in a width of 30, caps of 20 and 20 become 20 and 10.
  const Size size = image.size();
  c.left = std::clamp(c.left, 0.0, size.width);
  c.right = std::clamp(c.right, 0.0, size.width - c.left);
  c.top = std::clamp(c.top, 0.0, size.height);
  c.bottom = std::clamp(c.bottom, 0.0, size.height - c.top);
  // When the destination is smaller than the caps, the caps shrink in proportion.
  const double kx = std::min(1.0, dest.width() / std::max(1e-9, c.left + c.right));
  const double ky = std::min(1.0, dest.height() / std::max(1e-9, c.top + c.bottom));
  // Caps of 10 and 10 in a width of 15 give kx 0.75, so each is drawn 7.5 wide and the middle
  // column has no width and is skipped. The 1e-9 floor covers pictures without caps on an axis.
  const double dl = c.left * kx, dr = c.right * kx, dt = c.top * ky, db = c.bottom * ky;
  // Source columns are in pixels: 40 pixels at scale 2 with caps of 8 and 8 start at 0, 16 and 24,
  // with widths 16, 8 and 16.
  const double sxs[3] = {0, c.left * s, pw - c.right * s};
  const double sws[3] = {c.left * s, pw - (c.left + c.right) * s, c.right * s};
  const double sys[3] = {0, c.top * s, ph - c.bottom * s};
  const double shs[3] = {c.top * s, ph - (c.top + c.bottom) * s, c.bottom * s};
  const double dxs[3] = {dest.x(), dest.x() + dl, dest.maxX() - dr};
  const double dws[3] = {dl, dest.width() - dl - dr, dr};
  const double dys[3] = {dest.y(), dest.y() + dt, dest.maxY() - db};
  const double dhs[3] = {dt, dest.height() - dt - db, db};
  const bool tile = image.resizingMode() == ImageResizingMode::Tile;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      // Only the four corners are left out; they are never tiled.
      const bool stretches = row == 1 || col == 1;
      const Rect d{dxs[col], dys[row], dws[col], dhs[row]};
      if (tile && stretches) {
        // Tiles keep the picture's scale: draw in a space of pixels.
        cairo_save(cr_);
        cairo_rectangle(cr_, d.x(), d.y(), d.width(), d.height());
        cairo_clip(cr_);
        cairo_translate(cr_, d.x(), d.y());
        // One unit is now one source pixel, so the destination grows by the same factor. At scale
        // 2 a 16-pixel tile covers 8 points.
        cairo_scale(cr_, 1 / s, 1 / s);
        drawSlice(cr_, surface, sxs[col], sys[row], sws[col], shs[row], Rect{0, 0, d.width() * s, d.height() * s},
                  alpha, true);
        cairo_restore(cr_);
      } else {
        drawSlice(cr_, surface, sxs[col], sys[row], sws[col], shs[row], d, alpha, false);
      }
    }
  }
}

Rect GraphicsContext::placeContent(Size size, const Rect& b, ContentMode mode) {
  const double w = size.width, h = size.height;
  switch (mode) {
    case ContentMode::ScaleToFill:
    case ContentMode::Redraw:
      return b;
    case ContentMode::ScaleAspectFit:
    case ContentMode::ScaleAspectFill: {
      // An empty picture has no aspect ratio; taking the bounds avoids dividing by zero.
      if (w <= 0 || h <= 0) return b;
      // A 100 by 50 picture in 200 by 200 bounds at the origin: fit takes factor 2 and gives 200
      // by 100 at y 50; fill takes 4 and gives 400 by 200 at x -100.
      const double k = mode == ContentMode::ScaleAspectFit ? std::min(b.width() / w, b.height() / h)
                                                           : std::max(b.width() / w, b.height() / h);
      return {b.midX() - w * k / 2, b.midY() - h * k / 2, w * k, h * k};
    }
    case ContentMode::Center:
      return {b.midX() - w / 2, b.midY() - h / 2, w, h};
    case ContentMode::Top:
      return {b.midX() - w / 2, b.y(), w, h};
    case ContentMode::Bottom:
      return {b.midX() - w / 2, b.maxY() - h, w, h};
    case ContentMode::Left:
      return {b.x(), b.midY() - h / 2, w, h};
    case ContentMode::Right:
      return {b.maxX() - w, b.midY() - h / 2, w, h};
    case ContentMode::TopLeft:
      return {b.x(), b.y(), w, h};
    case ContentMode::TopRight:
      return {b.maxX() - w, b.y(), w, h};
    case ContentMode::BottomLeft:
      return {b.x(), b.maxY() - h, w, h};
    case ContentMode::BottomRight:
      return {b.maxX() - w, b.maxY() - h, w, h};
  }
  return b;
}

// Cap insets act on the placed rectangle, so a mode that keeps the picture's size leaves its
// middle unstretched.
void GraphicsContext::drawImage(const Image& image, const Rect& bounds, ContentMode mode, double alpha) {
  const Rect d = placeContent(image.size(), bounds, mode);
  // Modes that do not scale may overhang the bounds; they are cut only when the view clips.
  drawImage(image, d, alpha);
}

void GraphicsContext::drawPangoLayout(void* p, const Rect& rect, const TextStyle& style) {
  auto* layout = static_cast<PangoLayout*>(p);
  const Size size = pango::layoutSize(layout, style.numberOfLines);
  double x = rect.x();
  double y = rect.y();
  // Text taller than the rectangle overhangs it equally above and below: 30 in a height of 20
  // starts 5 above the top.
  if (style.centerVertically) y += (rect.height() - size.height) / 2;
  cairo_save(cr_);
  if (pango_layout_get_width(layout) < 0) {
    // One unwrapped line: align it here and cut it at the rectangle.
    if (style.alignment == TextAlignment::Center) x += (rect.width() - size.width) / 2;
    // Text of 140 in a width of 100 starts 40 to the left when right-aligned, losing its
    // beginning, and 20 to the left when centred, losing both ends.
    if (style.alignment == TextAlignment::Right) x += rect.width() - size.width;
    // The clip reaches one text height beyond the top and bottom, so only the sides cut the line.
    cairo_rectangle(cr_, rect.x(), rect.y() - size.height, rect.width(), rect.height() + 2 * size.height);
    cairo_clip(cr_);
  } else if (style.numberOfLines > 0 && pango_layout_get_line_count(layout) > style.numberOfLines) {
    // Lines beyond the limit (a clipping mode keeps them) are cut off.
    cairo_rectangle(cr_, rect.x(), y, rect.width(), size.height);
    cairo_clip(cr_);
  }
  setColor(style.color);
  cairo_move_to(cr_, x, y);
  pango_cairo_show_layout(cr_, layout);
  cairo_restore(cr_);
}

namespace {

// Shared by drawing and drawnLines; a difference between them would make the reported breaks
// differ from the drawn ones.
pango::LayoutSpec specFor(const Rect& rect, const TextStyle& style) {
  pango::LayoutSpec spec;
  spec.width = rect.width();
  spec.mode = style.lineBreakMode;
  spec.maxLines = style.numberOfLines;
  spec.height = rect.height();
  spec.alignment = style.alignment;
  if (style.numberOfLines == 1) {
    // One line: a truncating mode ellipsizes at the width, the others do not wrap at all.
    const bool truncates = style.lineBreakMode == LineBreakMode::TruncateHead ||
                           style.lineBreakMode == LineBreakMode::TruncateMiddle ||
                           style.lineBreakMode == LineBreakMode::TruncateTail;
    if (!truncates) spec.width = 0;
  }
  return spec;
}

// The text of each line of a laid-out paragraph, in order.
std::vector<std::string> linesOf(PangoLayout* layout) {
  // Line positions are byte offsets into the layout's own text. Each slice is copied because that
  // text goes away with the layout.
  const char* all = pango_layout_get_text(layout);
  std::vector<std::string> lines;
  for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next) {
    const auto* line = static_cast<PangoLayoutLine*>(l->data);
    lines.emplace_back(all + line->start_index, std::size_t(line->length));
  }
  return lines;
}

}  // namespace

// Static, so it lays out on the measuring context instead of `pango_`. Spec and single-paragraph
// setting must mirror drawText.
std::vector<std::string> GraphicsContext::drawnLines(std::string_view text, const Rect& rect, const TextStyle& style) {
  if (text.empty()) return {};
  auto layout = pango::makeLayout(pango::measuringContext(), text, style.font, specFor(rect, style));
  if (style.numberOfLines == 1) pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  return linesOf(layout.get());
}

// Mirrors drawAttributedText, which sets no single-paragraph mode either.
std::vector<std::string> GraphicsContext::drawnLines(const AttributedString& text, const Rect& rect,
                                                     const TextStyle& style) {
  if (text.empty()) return {};
  auto layout =
      pango::makeAttributedLayout(pango::measuringContext(), text, style.font, style.color, specFor(rect, style));
  return linesOf(layout.get());
}

void GraphicsContext::drawText(std::string_view text, const Rect& rect, const TextStyle& style) {
  if (text.empty() || style.color.isClear()) return;
  if (!pango_) {
    pango_ = pango_cairo_create_context(cr_);
    pango::applyFontOptions(pango_);
  }
  // Runs before each layout because the matrix may have changed since the last text call.
  pango_cairo_update_context(cr_, pango_);
  auto layout = pango::makeLayout(pango_, text, style.font, specFor(rect, style));
  // Keeps line breaks in the text from starting a second line; Pango shows a glyph in their place.
  if (style.numberOfLines == 1) pango_layout_set_single_paragraph_mode(layout.get(), TRUE);
  drawPangoLayout(layout.get(), rect, style);
}

void GraphicsContext::drawAttributedText(const AttributedString& text, const Rect& rect, const TextStyle& style) {
  // A clear style colour does not end the call here, as it does in drawText.
  if (text.empty()) return;
  if (!pango_) {
    pango_ = pango_cairo_create_context(cr_);
    pango::applyFontOptions(pango_);
  }
  pango_cairo_update_context(cr_, pango_);
  auto layout = pango::makeAttributedLayout(pango_, text, style.font, style.color, specFor(rect, style));
  drawPangoLayout(layout.get(), rect, style);
}

}  // namespace platform::graphics
