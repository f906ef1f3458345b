#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

namespace platform::graphics {

enum class LineBreakMode { WordWrap, CharWrap, Clip, TruncateHead, TruncateTail, TruncateMiddle };
enum class TextAlignment { Left, Center, Right, Justified, Natural };

// Measures text for labels, buttons and the screens' own layout arithmetic. One measurer is
// installed at a time: Pango with the client's font by default; tests install a deterministic
// one where the cases they check are stated in measured widths. Sizes are in points, not
// rounded (callers round as their rules say). Empty text measures 0 × 0. Main thread only.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;

  // `text` on one line (line breaks do not break it).
  virtual Size lineSize(std::string_view text, const Font& font) = 0;
  // `text` broken into lines no wider than `width` (line breaks in the text break too), at most
  // `maxLines` lines (0: no limit): the widest line's width and the lines' total height.
  virtual Size wrappedSize(std::string_view text, const Font& font, double width, LineBreakMode mode, int maxLines) = 0;
  // Attributed text, runs without a font in `base`; on one line when `width` <= 0.
  virtual Size attributedSize(const AttributedString& text, const Font& base, double width) = 0;
  // The height of one line of the font (ascent + descent + leading).
  virtual double lineHeight(const Font& font) = 0;

  // The installed measurer.
  static TextMeasurer& current();
  // Installs `measurer` (null: the default) and answers the one it replaces.
  static std::shared_ptr<TextMeasurer> install(std::shared_ptr<TextMeasurer> measurer);
  // The default measurer (Pango and the client's font).
  static std::shared_ptr<TextMeasurer> makeDefault();
};

// Installs a measurer for the life of the object (tests).
class ScopedTextMeasurer {
 public:
  explicit ScopedTextMeasurer(std::shared_ptr<TextMeasurer> measurer)
      : previous_(TextMeasurer::install(std::move(measurer))) {}
  ~ScopedTextMeasurer() { TextMeasurer::install(previous_); }
  ScopedTextMeasurer(const ScopedTextMeasurer&) = delete;
  ScopedTextMeasurer& operator=(const ScopedTextMeasurer&) = delete;

 private:
  std::shared_ptr<TextMeasurer> previous_;
};

// A measurer with arithmetic that tests can predict: every ASCII character is half the point
// size wide, every other character the full point size; a line is 1.2 × the point size tall.
// Texts given a width with setWidth() measure exactly that on one line, in any font. Lines
// break greedily (at the last space for word wrap, at any character otherwise).
class ScriptedTextMeasurer : public TextMeasurer {
 public:
  void setWidth(std::string text, double width) { widths_[std::move(text)] = width; }

  Size lineSize(std::string_view text, const Font& font) override;
  Size wrappedSize(std::string_view text, const Font& font, double width, LineBreakMode mode, int maxLines) override;
  Size attributedSize(const AttributedString& text, const Font& base, double width) override;
  double lineHeight(const Font& font) override { return font.pointSize() * 1.2; }

 private:
  double charWidth(char32_t c, const Font& font) const;
  std::map<std::string, double, std::less<>> widths_;
};

// ---- The measuring calls of the screens (all through the installed measurer) -------------------

// One-line size.
Size measureLine(std::string_view text, const Font& font);
// The size of the text wrapped at `width` with unlimited height (word wrap).
Size measureBounding(std::string_view text, const Font& font, double width);
// The size within `constraint`: wrapped at its width with `mode`, cut to the whole lines that
// fit its height (at least one line).
Size measureConstrained(std::string_view text, const Font& font, Size constraint, LineBreakMode mode);

}  // namespace platform::graphics
