#pragma once

#include <cmath>

// Plane geometry of the UI kit, in points (doubles). The origin is the top left corner, y grows
// downwards. Plain values: safe to copy between threads.
namespace platform::graphics {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  Point origin;
  Size size;

  constexpr Rect() = default;
  constexpr Rect(Point o, Size s) : origin(o), size(s) {}
  constexpr Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

  double x() const { return origin.x; }
  double y() const { return origin.y; }
  double width() const { return size.width; }
  double height() const { return size.height; }
  // Edges of the standardised rectangle (a negative width or height counts from the origin).
  double minX() const { return std::fmin(origin.x, origin.x + size.width); }
  double minY() const { return std::fmin(origin.y, origin.y + size.height); }
  double maxX() const { return std::fmax(origin.x, origin.x + size.width); }
  double maxY() const { return std::fmax(origin.y, origin.y + size.height); }
  double midX() const { return origin.x + size.width / 2; }
  double midY() const { return origin.y + size.height / 2; }
  Point center() const { return {midX(), midY()}; }
  bool isEmpty() const { return size.width == 0 || size.height == 0; }

  // Half-open: the right and bottom edges are outside.
  bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
  bool intersects(const Rect& r) const;
  Rect intersection(const Rect& r) const;  // empty Rect() when they do not meet
  Rect united(const Rect& r) const;        // an empty rectangle adds nothing
  Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
  Rect insetBy(double dx, double dy) const {
    return {origin.x + dx, origin.y + dy, size.width - 2 * dx, size.height - 2 * dy};
  }

  friend bool operator==(const Rect&, const Rect&) = default;
};

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// The rectangle shrunk by the insets.
Rect insetRect(const Rect& r, const EdgeInsets& insets);

// An affine map  x' = a·x + c·y + tx,  y' = b·x + d·y + ty.
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double radians);
  static AffineTransform translation(double dx, double dy) { return {1, 0, 0, 1, dx, dy}; }

  bool isIdentity() const { return *this == AffineTransform{}; }
  // `this` first, then `next`.
  AffineTransform concat(const AffineTransform& next) const;
  // These apply the new step before `this` (as a view's transform is edited in place).
  AffineTransform scaled(double sx, double sy) const { return scale(sx, sy).concat(*this); }
  AffineTransform rotated(double radians) const { return rotation(radians).concat(*this); }
  AffineTransform translated(double dx, double dy) const { return translation(dx, dy).concat(*this); }
  // The inverse; the identity when the map is not invertible.
  AffineTransform inverted() const;

  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The bounding box of the mapped rectangle.
  Rect apply(const Rect& r) const;

  // Decomposition of scale-and-rotate maps (what views use).
  double xScale() const { return std::hypot(a, b); }
  double yScale() const { return std::hypot(c, d); }
  double rotationAngle() const { return std::atan2(b, a); }

  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

// Equality within `eps` (values that went through trigonometry or interpolation).
bool nearlyEqual(const Point& p, const Point& q, double eps = 1e-9);
bool nearlyEqual(const Rect& r, const Rect& s, double eps = 1e-9);
bool nearlyEqual(const AffineTransform& t, const AffineTransform& u, double eps = 1e-9);

}  // namespace platform::graphics
