#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/ui/AnimatableValue.h"
#include "platform/ui/Graphics.h"

struct _cairo;
struct _cairo_surface;

namespace platform::ui {

class View;

// Draws view trees with Cairo and Pango, with the values presented at the run loop's current
// time (animations included). Main thread only.

// The tree under `view` in its own bounds (its position and transform left out), at `scale`
// pixels per point, on a transparent background: a screenshot of a view.
ImageRef renderView(View& view, double scale = 2);

// `view` and its subtree drawn into `cr` in the coordinates of its superview (background,
// contents, draw hook, subviews, border), skipping hidden and fully transparent views.
void drawViewTree(::_cairo* cr, double scale, View& view);

// Keeps the picture of one root view (a window) and repaints only what changed since the last
// paint: the areas views marked with setNeedsDisplay (setters do), or everything while any view
// in the tree is animating.
class ViewPainter {
 public:
  explicit ViewPainter(std::shared_ptr<View> root, double scale = 2);
  ~ViewPainter();
  ViewPainter(const ViewPainter&) = delete;
  ViewPainter& operator=(const ViewPainter&) = delete;

  // Repaints what changed and answers the current picture (a copy).
  ImageRef paint();
  // Repaints what changed without making a picture; answers whether anything was drawn. The
  // pixels stay in surface() (scale pixels per point) until the next repaint.
  bool repaint();
  [[nodiscard]] ::_cairo_surface* surface() const { return surface_; }
  // Whether a view of the tree was animating at the last repaint (the next repaints everything).
  [[nodiscard]] bool animating() const { return animating_; }
  // The area repainted by the last paint() in the root's coordinates; nothing when it had no
  // work to do.
  const std::optional<Rect>& lastRepaint() const { return lastRepaint_; }
  // Repaints and writes the picture as PNG.
  bool writePNG(const std::filesystem::path& path);

 private:
  std::weak_ptr<View> root_;
  double scale_;
  ::_cairo_surface* surface_ = nullptr;
  Size size_;
  std::optional<Rect> lastRepaint_;
  bool animating_ = false;
};

}  // namespace platform::ui
