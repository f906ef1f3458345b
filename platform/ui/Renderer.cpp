#include "platform/ui/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {

// Below this alpha a view is not drawn (nor hit by touches on the device).
constexpr double kInvisibleAlpha = 0.0;

Path boundsPath(const Rect& b, double radius) { return radius > 0 ? Path::roundedRect(b, radius) : Path::rect(b); }

void drawShadow(GraphicsContext& g, const View& view, const Rect& bounds) {
  const double opacity = view.shadowOpacity();
  if (opacity <= 0) return;
  const Path shape = view.shadowPath() ? *view.shadowPath() : boundsPath(bounds, view.cornerRadius());
  const Color c = view.shadowColor();
  const Size off = view.shadowOffset();
  const double radius = view.shadowRadius();
  // A blur approximated by layered strokes that fade outwards.
  constexpr int kLayers = 4;
  g.save();
  g.translate(off.width, off.height);
  g.fillPath(shape, c.withAlpha(c.a * opacity / (radius > 0 ? 2 : 1)));
  if (radius > 0) {
    for (int i = 1; i <= kLayers; ++i) {
      g.strokePath(shape, c.withAlpha(c.a * opacity / (2 * kLayers)), radius * 2 * i / kLayers);
    }
  }
  g.restore();
}

// How a pass draws: for the picture, or only to learn where a translucent view's ink falls.
enum class Pass { Paint, Measure };

void drawNode(GraphicsContext& g, View& view, Pass pass);

// The view's own layers and its subtree, in its bounds' coordinates.
void drawContent(GraphicsContext& g, View& view, const View::Presentation& p, Pass pass) {
  const Rect b = p.bounds;
  drawShadow(g, view, b);
  if (view.clipsToBounds()) g.clipToPath(boundsPath(b, view.cornerRadius()));
  if (p.backgroundColor && !p.backgroundColor->isClear()) {
    if (view.cornerRadius() > 0)
      g.fillPath(Path::roundedRect(b, view.cornerRadius()), *p.backgroundColor);
    else
      g.fillRect(b, *p.backgroundColor);
  }
  if (p.contents) g.drawImage(*p.contents, b, view.contentMode());
  view.draw(g, b);
  // A copy: a draw hook must not change the tree, but a careless one must not crash it either.
  for (const auto& child : std::vector<std::shared_ptr<View>>(view.subviews())) drawNode(g, *child, pass);
  if (view.borderWidth() > 0) {
    // The border lies inside the bounds, above the subviews.
    const double w = view.borderWidth();
    const Rect r = b.insetBy(w / 2, w / 2);
    g.strokePath(boundsPath(r, std::max(0.0, view.cornerRadius() - w / 2)), view.borderColor(), w);
  }
}

// The whole device pixels of `cr`'s target that drawing the view would touch within the clip,
// or nothing. The view is drawn once more onto a recording surface that only notes the drawing
// (texts, pictures and paths are not rasterised), whose ink extents bound every pixel touched.
std::optional<cairo_rectangle_int_t> inkInClip(GraphicsContext& g, View& view, const View::Presentation& p) {
  cairo_t* cr = g.cairo();
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
  cairo_restore(cr);
  if (cx1 <= cx0 || cy1 <= cy0) return std::nullopt;

  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* rc = cairo_create(recording);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_set_matrix(rc, &m);
  {
    GraphicsContext measure(rc, g.scale());
    drawContent(measure, view, p, Pass::Measure);
  }
  cairo_destroy(rc);
  double x = 0, y = 0, w = 0, h = 0;
  cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
  cairo_surface_destroy(recording);
  if (w <= 0 || h <= 0) return std::nullopt;

  const double x0 = std::floor(std::max(x, cx0)), y0 = std::floor(std::max(y, cy0));
  const double x1 = std::ceil(std::min(x + w, cx1)), y1 = std::ceil(std::min(y + h, cy1));
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return cairo_rectangle_int_t{int(x0), int(y0), int(x1 - x0), int(y1 - y0)};
}

void drawNode(GraphicsContext& g, View& view, Pass pass) {
  if (view.isHidden()) return;
  const View::Presentation p = view.presentation();
  if (p.alpha <= kInvisibleAlpha) return;

  cairo_t* cr = g.cairo();
  g.save();
  g.translate(p.center.x, p.center.y);
  if (!p.transform.isIdentity()) g.concat(p.transform);
  g.translate(-p.bounds.width() / 2 - p.bounds.x(), -p.bounds.y() - p.bounds.height() / 2);
  // A translucent view is drawn whole into a group and laid on with its alpha, so its parts do not
  // show through each other. The group covers only the pixels the view draws within the clip:
  // one the size of the whole clip costs a large zeroed allocation per view per frame. (Measuring
  // needs no group: it only collects where the ink goes.)
  const bool group = p.alpha < 1 && pass == Pass::Paint;
  if (group) {
    const auto ink = inkInClip(g, view, p);
    if (!ink) {
      g.restore();
      return;
    }
    // Whole device pixels: a clip on pixel edges changes no pixel inside it.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, ink->x, ink->y, ink->width, ink->height);
    cairo_set_matrix(cr, &m);
    cairo_clip(cr);
    cairo_push_group(cr);
  }
  drawContent(g, view, p, pass);
  if (group) {
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, p.alpha);
  }
  g.restore();
}

void clearDirtyFlags(View& view) {
  view.clearDirty();
  for (const auto& child : view.subviews()) clearDirtyFlags(*child);
}

// The union of the marked areas under `view`, in `root`'s coordinates; `animating` is set when any
// view in the tree has animations (then everything is repainted).
void collectDirty(View& view, View& root, std::optional<Rect>& area, bool& animating) {
  if (view.hasAnimations()) animating = true;
  if (view.dirtyRect()) {
    const Rect r = &view == &root ? *view.dirtyRect() : view.convertRectTo(*view.dirtyRect(), &root);
    area = area ? area->united(r) : r;
  }
  for (const auto& child : view.subviews()) collectDirty(*child, root, area, animating);
}

ImageRef snapshot(cairo_surface_t* surface, double scale) {
  cairo_surface_flush(surface);
  const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  std::vector<uint8_t> copy(data, data + std::size_t(stride) * std::size_t(h));
  return Image::fromPremultiplied(w, h, std::move(copy), stride, scale);
}

}  // namespace

void drawViewTree(cairo_t* cr, double scale, View& view) {
  GraphicsContext g(cr, scale);
  drawNode(g, view, Pass::Paint);
}

ImageRef renderView(View& view, double scale) {
  const Size size = view.bounds().size;
  const int w = std::max(1, int(std::ceil(size.width * scale)));
  const int h = std::max(1, int(std::ceil(size.height * scale)));
  if (int64_t(w) * h > Image::kMaxPixels) return nullptr;
  // Drawn straight into the pixels the picture will own: one buffer, no copy.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
  std::vector<uint8_t> pixels(std::size_t(stride) * std::size_t(h));
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32, w, h, stride);
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  {
    GraphicsContext g(cr, scale);
    // Undo the view's own placement: draw it as if its bounds sat at the origin.
    const View::Presentation p = view.presentation();
    g.translate(-p.center.x + p.bounds.width() / 2, -p.center.y + p.bounds.height() / 2);
    if (!p.transform.isIdentity()) {
      g.translate(p.center.x, p.center.y);
      g.concat(p.transform.inverted());
      g.translate(-p.center.x, -p.center.y);
    }
    drawNode(g, view, Pass::Paint);
  }
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return Image::fromPremultiplied(w, h, std::move(pixels), stride, scale);
}

// ---- ViewPainter -------------------------------------------------------------------------------

ViewPainter::ViewPainter(std::shared_ptr<View> root, double scale) : root_(root), scale_(scale) {}

ViewPainter::~ViewPainter() {
  if (surface_) cairo_surface_destroy(surface_);
}

ImageRef ViewPainter::paint() {
  if (!repaint() && !surface_) return nullptr;
  return root_.expired() ? nullptr : snapshot(surface_, scale_);
}

bool ViewPainter::repaint() {
  auto root = root_.lock();
  lastRepaint_.reset();
  animating_ = false;
  if (!root) return false;
  const Size size = root->bounds().size;
  std::optional<Rect> area;
  bool animating = false;
  collectDirty(*root, *root, area, animating);
  const Rect all{0, 0, size.width, size.height};
  if (!surface_ || size != size_) {
    if (surface_) cairo_surface_destroy(surface_);
    const int w = std::max(1, int(std::ceil(size.width * scale_)));
    const int h = std::max(1, int(std::ceil(size.height * scale_)));
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    size_ = size;
    area = all;
  }
  if (animating) area = all;
  animating_ = animating;
  if (area) {
    // Whole pixels, inside the picture.
    Rect r = area->intersection(all);
    const double x0 = std::floor(r.minX() * scale_) / scale_, y0 = std::floor(r.minY() * scale_) / scale_;
    const double x1 = std::ceil(r.maxX() * scale_) / scale_, y1 = std::ceil(r.maxY() * scale_) / scale_;
    r = Rect{x0, y0, x1 - x0, y1 - y0};
    if (!r.isEmpty()) {
      cairo_t* cr = cairo_create(surface_);
      cairo_scale(cr, scale_, scale_);
      cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
      cairo_clip(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_paint(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
      {
        GraphicsContext g(cr, scale_);
        // The root is drawn in its own coordinates.
        const View::Presentation p = root->presentation();
        g.translate(-p.center.x + p.bounds.width() / 2, -p.center.y + p.bounds.height() / 2);
        drawNode(g, *root, Pass::Paint);
      }
      cairo_destroy(cr);
      lastRepaint_ = r;
    }
  }
  clearDirtyFlags(*root);
  return lastRepaint_.has_value();
}

bool ViewPainter::writePNG(const std::filesystem::path& path) {
  auto image = paint();
  return image && image->writePNG(path);
}

}  // namespace platform::ui
