#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/ContentMode.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextMeasurer.h"

struct _cairo;
struct _PangoContext;

namespace platform::graphics {

class Image;

// How text is laid into a rectangle.
struct TextStyle {
  Font font;
  Color color = Color::black();
  TextAlignment alignment = TextAlignment::Left;
  LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
  int numberOfLines = 1;         // 0: as many as fit
  bool centerVertically = true;  // labels centre their text block; text views start at the top
};

// Drawing in points onto a Cairo context (a view's draw hook gets one in its bounds'
// coordinates). Text goes through Pango with the client's font. Main thread only.
class GraphicsContext {
 public:
  // `scale` is the device pixels per point already applied to `cr`.
  GraphicsContext(::_cairo* cr, double scale);
  ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  ::_cairo* cairo() const { return cr_; }
  double scale() const { return scale_; }

  void save();
  void restore();
  void translate(double dx, double dy);
  void concat(const AffineTransform& t);
  void clipToRect(const Rect& r);
  void clipToPath(const Path& p);

  void fillRect(const Rect& r, Color c);
  void fillPath(const Path& p, Color c);
  void strokePath(const Path& p, Color c, double lineWidth);

  // The picture into `dest`, nine slices when it has cap insets; `alpha` multiplies it.
  void drawImage(const Image& image, const Rect& dest, double alpha = 1);
  // Placed in `bounds` by a content mode (aspect fit, centre, …).
  void drawImage(const Image& image, const Rect& bounds, ContentMode mode, double alpha = 1);

  void drawText(std::string_view text, const Rect& rect, const TextStyle& style);
  void drawAttributedText(const AttributedString& text, const Rect& rect, const TextStyle& style);

  // The lines `text` is drawn in by drawText / drawAttributedText into `rect`, each as the part
  // of the text it shows (ellipses not added), so a caller can see where its text breaks.
  static std::vector<std::string> drawnLines(std::string_view text, const Rect& rect, const TextStyle& style);
  static std::vector<std::string> drawnLines(const AttributedString& text, const Rect& rect, const TextStyle& style);

  // Where an image of `size` goes inside `bounds` for a content mode.
  static Rect placeContent(Size size, const Rect& bounds, ContentMode mode);

 private:
  void setColor(Color c);
  void appendPath(const Path& p);
  void drawPangoLayout(void* layout, const Rect& rect, const TextStyle& style);

  ::_cairo* cr_;
  double scale_;
  ::_PangoContext* pango_ = nullptr;
};

}  // namespace platform::graphics
