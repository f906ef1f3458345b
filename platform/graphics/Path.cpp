/*
 * Builds paths as a list of elements, bounds them, and finds points along their length. The shape
 * makers go through the same moveTo, lineTo, curveTo and close calls that other callers use, and
 * all of them turn the same way, from the right side towards larger y. Both queries read the
 * element list afresh on each call and keep nothing between calls.
 */
#include "platform/graphics/Path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::graphics {

namespace {

// Curves are measured as this many straight pieces: plenty for paths a few hundred points long.
constexpr int kCurveSteps = 32;

// Weights the three points by u², 2ut and t², which add up to 1. From (0,0) to (20,0) with control
// (10,20), t = 0.5 gives (10,10).
Point quadAt(Point p0, Point c, Point p1, double t) {
  const double u = 1 - t;
  return {u * u * p0.x + 2 * u * t * c.x + t * t * p1.x, u * u * p0.y + 2 * u * t * c.y + t * t * p1.y};
}

// The cubic counterpart: at t = 0.5 the ends weigh 1/8 each and the control points 3/8 each.
Point cubicAt(Point p0, Point c1, Point c2, Point p1, double t) {
  const double u = 1 - t;
  return {u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p1.x,
          u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p1.y};
}

}  // namespace

Path Path::rect(const Rect& r) {
  Path p;
  p.moveTo({r.minX(), r.minY()});
  p.lineTo({r.maxX(), r.minY()});
  p.lineTo({r.maxX(), r.maxY()});
  p.lineTo({r.minX(), r.maxY()});
  // Closing supplies the fourth side.
  p.close();
  return p;
}

Path Path::roundedRect(const Rect& r, double radius) {
  // Half the shorter side is the most two corners can share: radius 30 in a 100 × 40 rectangle
  // becomes 20.
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (radius <= 0) return rect(r);
  // A quarter circle as one cubic: control points at this fraction of the radius.
  constexpr double k = 0.5522847498;
  // q is how far a control point lies from its curve's end along the edge: for radius 20 about
  // 11.05, so about 8.95 short of the corner.
  const double x0 = r.minX(), y0 = r.minY(), x1 = r.maxX(), y1 = r.maxY(), q = radius * k;
  Path p;
  p.moveTo({x0 + radius, y0});
  p.lineTo({x1 - radius, y0});
  p.curveTo({x1 - radius + q, y0}, {x1, y0 + radius - q}, {x1, y0 + radius});
  p.lineTo({x1, y1 - radius});
  p.curveTo({x1, y1 - radius + q}, {x1 - radius + q, y1}, {x1 - radius, y1});
  p.lineTo({x0 + radius, y1});
  p.curveTo({x0 + radius - q, y1}, {x0, y1 - radius + q}, {x0, y1 - radius});
  p.lineTo({x0, y0 + radius});
  p.curveTo({x0, y0 + radius - q}, {x0 + radius - q, y0}, {x0 + radius, y0});
  p.close();
  return p;
}

// Four cubics, one per quarter, starting at the right-hand middle. The factor scales each axis by
// its own radius, so a wide box gives an ellipse and a square one a circle.
Path Path::ellipse(const Rect& r) {
  constexpr double k = 0.5522847498;
  const double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
  Path p;
  p.moveTo({cx + rx, cy});
  p.curveTo({cx + rx, cy + ry * k}, {cx + rx * k, cy + ry}, {cx, cy + ry});
  p.curveTo({cx - rx * k, cy + ry}, {cx - rx, cy + ry * k}, {cx - rx, cy});
  p.curveTo({cx - rx, cy - ry * k}, {cx - rx * k, cy - ry}, {cx, cy - ry});
  p.curveTo({cx + rx * k, cy - ry}, {cx + rx, cy - ry * k}, {cx + rx, cy});
  p.close();
  return p;
}

void Path::moveTo(Point p) { elements_.push_back({Op::MoveTo, {p, {}, {}}}); }
void Path::lineTo(Point p) { elements_.push_back({Op::LineTo, {p, {}, {}}}); }
// The control point is stored before the end, and code that reads p relies on that order.
void Path::quadTo(Point c, Point end) { elements_.push_back({Op::QuadTo, {c, end, {}}}); }
void Path::curveTo(Point c1, Point c2, Point end) { elements_.push_back({Op::CurveTo, {c1, c2, end}}); }
void Path::close() { elements_.push_back({Op::Close, {}}); }

// Control points can lie off the curve, so the box may be larger than the shape: a quadratic from
// (0,0) to (20,0) with control (10,20) gets height 20 although it rises only to 10.
Rect Path::boundingBox() const {
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  auto add = [&](Point p) {
    // The first point sets all four bounds, so the origin is not drawn into the box of a path that
    // lies elsewhere.
    if (!any) {
      x0 = x1 = p.x;
      y0 = y1 = p.y;
      any = true;
      return;
    }
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  };
  for (const auto& e : elements_) {
    const int n = e.op == Op::MoveTo || e.op == Op::LineTo ? 1 : e.op == Op::QuadTo ? 2 : e.op == Op::CurveTo ? 3 : 0;
    for (int i = 0; i < n; ++i) add(e.p[i]);
  }
  return any ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect();
}

Point Path::pointAtFraction(double fraction) const {
  // Flatten into a polyline, then walk it by length.
  std::vector<Point> pts;
  Point current{}, start{};
  for (const auto& e : elements_) {
    switch (e.op) {
      case Op::MoveTo:
        current = start = e.p[0];
        if (pts.empty()) pts.push_back(current);
        break;
      case Op::LineTo:
        current = e.p[0];
        pts.push_back(current);
        break;
      case Op::QuadTo:
        // Starts at 1 because the point for t = 0 is where the previous element ended.
        for (int i = 1; i <= kCurveSteps; ++i) pts.push_back(quadAt(current, e.p[0], e.p[1], double(i) / kCurveSteps));
        current = e.p[1];
        break;
      case Op::CurveTo:
        for (int i = 1; i <= kCurveSteps; ++i) {
          pts.push_back(cubicAt(current, e.p[0], e.p[1], e.p[2], double(i) / kCurveSteps));
        }
        current = e.p[2];
        break;
      case Op::Close:
        // Closing adds the edge back to the subpath's start, which then counts towards the length.
        current = start;
        pts.push_back(current);
        break;
    }
  }
  if (pts.empty()) return {};
  double total = 0;
  for (std::size_t i = 1; i < pts.size(); ++i) total += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
  // All points coincide, so there is no length to divide.
  if (total <= 0) return pts.front();
  double want = std::clamp(fraction, 0.0, 1.0) * total;
  // Each piece passed is taken off the wanted length. For (0,0), (10,0), (10,10) and fraction
  // 0.75, 15 of 20 are wanted: 10 go on the first piece, and the remaining 5 land halfway along
  // the second, at (10,5).
  for (std::size_t i = 1; i < pts.size(); ++i) {
    const double len = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    // Repeated points make pieces of zero length, which must not be divided by.
    if (want <= len && len > 0) {
      const double u = want / len;
      return {pts[i - 1].x + (pts[i].x - pts[i - 1].x) * u, pts[i - 1].y + (pts[i].y - pts[i - 1].y) * u};
    }
    want -= len;
  }
  // Reached when rounding in the subtractions leaves a sliver of length after the last piece.
  return pts.back();
}

}  // namespace platform::graphics
