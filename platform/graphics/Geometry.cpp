/*
 * Computes overlaps and unions of rectangles, composes and inverts affine maps, and compares
 * values within a tolerance. Overlap, union and mapping read the edges through minX() to maxY(),
 * so a rectangle with a negative width or height counts as the area it covers. The maps follow the
 * formula in the header, which fixes the order of terms in concat() and inverted().
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>

namespace platform::graphics {

bool Rect::intersects(const Rect& r) const {
  // Strict comparisons: rectangles that only share an edge do not intersect.
  return minX() < r.maxX() && r.minX() < maxX() && minY() < r.maxY() && r.minY() < maxY();
}

Rect Rect::intersection(const Rect& r) const {
  if (!intersects(r)) return Rect();
  const double x0 = std::max(minX(), r.minX());
  const double y0 = std::max(minY(), r.minY());
  const double x1 = std::min(maxX(), r.maxX());
  const double y1 = std::min(maxY(), r.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect Rect::united(const Rect& r) const {
  // An empty rectangle still has an origin, which would otherwise stretch the union towards it.
  if (r.isEmpty()) return *this;
  if (isEmpty()) return r;
  const double x0 = std::min(minX(), r.minX());
  const double y0 = std::min(minY(), r.minY());
  const double x1 = std::max(maxX(), r.maxX());
  const double y1 = std::max(maxY(), r.maxY());
  return {x0, y0, x1 - x0, y1 - y0};
}

Rect insetRect(const Rect& r, const EdgeInsets& in) {
  // The size is not clamped: width 10 with left and right insets of 6 gives -2.
  return {r.origin.x + in.left, r.origin.y + in.top, r.size.width - in.left - in.right,
          r.size.height - in.top - in.bottom};
}

AffineTransform AffineTransform::rotation(double radians) {
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // As y grows downwards, a positive angle turns clockwise on screen.
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concat(const AffineTransform& n) const {
  // The order matters: translation(10, 0).concat(scale(2, 2)) has tx 20, the other way round tx is
  // 10.
  return {a * n.a + b * n.c, a * n.b + b * n.d,          c * n.a + d * n.c,
          c * n.b + d * n.d, tx * n.a + ty * n.c + n.tx, tx * n.b + ty * n.d + n.ty};
}

AffineTransform AffineTransform::inverted() const {
  const double det = a * d - b * c;
  if (det == 0 || !std::isfinite(det)) return identity();
  return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

Rect AffineTransform::apply(const Rect& r) const {
  // A rotation can make any corner the outermost, so all four are mapped: a quarter turn of {0, 0,
  // 2, 1} spans x from -1 to 0 and y from 0 to 2.
  const Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                      apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
  double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const Point& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool nearlyEqual(const Point& p, const Point& q, double eps) {
  return std::fabs(p.x - q.x) <= eps && std::fabs(p.y - q.y) <= eps;
}

bool nearlyEqual(const Rect& r, const Rect& s, double eps) {
  // Compares origin and size, not edges: {10, 0, -10, 5} and {0, 0, 10, 5} cover the same area yet
  // differ.
  return nearlyEqual(r.origin, s.origin, eps) && std::fabs(r.size.width - s.size.width) <= eps &&
         std::fabs(r.size.height - s.size.height) <= eps;
}

bool nearlyEqual(const AffineTransform& t, const AffineTransform& u, double eps) {
  return std::fabs(t.a - u.a) <= eps && std::fabs(t.b - u.b) <= eps && std::fabs(t.c - u.c) <= eps &&
         std::fabs(t.d - u.d) <= eps && std::fabs(t.tx - u.tx) <= eps && std::fabs(t.ty - u.ty) <= eps;
}

}  // namespace platform::graphics
