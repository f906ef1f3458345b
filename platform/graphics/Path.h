#pragma once

#include <vector>

#include "platform/graphics/Geometry.h"

namespace platform::graphics {

// A drawing path of lines and Bézier curves in points: shadow shapes, clip shapes and the track
// of a key-frame position animation. A plain value.
class Path {
 public:
  enum class Op { MoveTo, LineTo, QuadTo, CurveTo, Close };
  struct Element {
    Op op;
    Point p[3];  // MoveTo/LineTo: p[0]; QuadTo: control p[0], end p[1]; CurveTo: p[0], p[1], end p[2]
  };

  static Path rect(const Rect& r);
  static Path roundedRect(const Rect& r, double radius);
  static Path ellipse(const Rect& r);

  void moveTo(Point p);
  void lineTo(Point p);
  void quadTo(Point control, Point end);
  void curveTo(Point control1, Point control2, Point end);
  void close();

  bool isEmpty() const { return elements_.empty(); }
  const std::vector<Element>& elements() const { return elements_; }
  Rect boundingBox() const;  // of every point, control points included

  // The point at `fraction` (0…1) of the path's length, curves measured by their flattened
  // length; the start for an empty path.
  Point pointAtFraction(double fraction) const;

 private:
  std::vector<Element> elements_;
};

}  // namespace platform::graphics
