#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace platform::graphics {

// Text in runs, each with its own font and colour (a run without them takes the label's).
// Ranges are in bytes of the UTF-8 text. A plain value.
class AttributedString {
 public:
  struct Run {
    std::string text;
    std::optional<Font> font;
    std::optional<Color> color;
    friend bool operator==(const Run&, const Run&) = default;
  };

  AttributedString() = default;
  explicit AttributedString(std::string text) { append(std::move(text)); }

  void append(std::string text, std::optional<Font> font = std::nullopt, std::optional<Color> color = std::nullopt);
  // Sets the colour (or font) of the bytes [start, start + length), splitting runs as needed;
  // a range past the end is cut to the text (a range that starts past it does nothing). A
  // range is widened to whole UTF-8 characters.
  void setColor(std::size_t start, std::size_t length, Color color);
  void setFont(std::size_t start, std::size_t length, Font font);

  const std::vector<Run>& runs() const { return runs_; }
  std::string text() const;
  bool empty() const { return runs_.empty(); }

  friend bool operator==(const AttributedString&, const AttributedString&) = default;

 private:
  void splitAt(std::size_t offset);
  template <class F>
  void applyTo(std::size_t start, std::size_t length, F apply);
  std::vector<Run> runs_;
};

}  // namespace platform::graphics
