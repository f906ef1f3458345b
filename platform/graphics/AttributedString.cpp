/*
 * Stores text as a list of runs and restyles byte ranges by cutting runs at the range's edges.
 * setColor() and setFont() go through applyTo(), which fits the range to whole characters, calls
 * splitAt() at both ends and changes the runs between. No run is empty, since append() drops empty
 * text and splitAt() cuts strictly inside a run.
 */
#include "platform/graphics/AttributedString.h"

#include <algorithm>

namespace platform::graphics {

namespace {

// Moves `offset` back to the start of the UTF-8 character it falls in.
std::size_t charStart(const std::string& s, std::size_t offset) {
  while (offset > 0 && offset < s.size() && (static_cast<unsigned char>(s[offset]) & 0xC0) == 0x80) --offset;
  return offset;
}

}  // namespace

void AttributedString::append(std::string text, std::optional<Font> font, std::optional<Color> color) {
  if (text.empty()) return;
  runs_.push_back({std::move(text), std::move(font), color});
}

std::string AttributedString::text() const {
  std::string s;
  for (const auto& r : runs_) s += r.text;
  return s;
}

void AttributedString::splitAt(std::size_t offset) {
  std::size_t pos = 0;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    const std::size_t len = runs_[i].text.size();
    if (offset > pos && offset < pos + len) {
      // A copy of the whole run, so the tail keeps its font and colour.
      Run tail = runs_[i];
      tail.text = runs_[i].text.substr(offset - pos);
      runs_[i].text.resize(offset - pos);
      runs_.insert(runs_.begin() + std::ptrdiff_t(i) + 1, std::move(tail));
      return;
    }
    pos += len;
  }
}

template <class F>
void AttributedString::applyTo(std::size_t start, std::size_t length, F apply) {
  const std::string all = text();
  if (start >= all.size() || length == 0) return;
  std::size_t end = std::min(all.size(), start + length);
  // "aé" is the bytes 61 C3 A9: a range with start 2 and length 1 begins on A9, so start moves
  // back to 1 while end stays 3.
  start = charStart(all, start);
  if (end < all.size()) {
    // Widen the end to the end of its character.
    while (end < all.size() && (static_cast<unsigned char>(all[end]) & 0xC0) == 0x80) ++end;
  }
  splitAt(start);
  splitAt(end);
  std::size_t pos = 0;
  for (auto& r : runs_) {
    // After both cuts a run lies wholly inside the range or wholly outside it.
    if (pos >= start && pos + r.text.size() <= end) apply(r);
    pos += r.text.size();
  }
}

void AttributedString::setColor(std::size_t start, std::size_t length, Color color) {
  applyTo(start, length, [&](Run& r) { r.color = color; });
}

void AttributedString::setFont(std::size_t start, std::size_t length, Font font) {
  applyTo(start, length, [&](Run& r) { r.font = font; });
}

}  // namespace platform::graphics
