#include "platform/ui/EditableText.h"

#include <vector>

#include "platform/graphics/Utf8Text.h"

namespace platform::ui {

namespace {

std::size_t unitsOf(char32_t c) { return c > 0xFFFF ? 2 : 1; }

// Code points that belong to the character before them for deletion.
bool extendsPrevious(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) ||    // combining diacritical marks
         (c >= 0xFE00 && c <= 0xFE0F) ||    // variation selectors
         (c >= 0x1F3FB && c <= 0x1F3FF) ||  // skin tone modifiers
         c == 0x200D || c == 0x20E3;        // zero-width joiner, enclosing keycap
}

// Each code point's UTF-8 byte offset and UTF-16 offset, plus one entry for the end.
struct Offsets {
  std::vector<std::size_t> bytes;
  std::vector<std::size_t> units;
  std::vector<char32_t> points;
};

Offsets offsetsOf(const std::string& text) {
  Offsets o;
  std::size_t byte = 0, unit = 0;
  while (byte < text.size()) {
    char32_t c = 0;
    const std::size_t len = decodeUtf8At(text, byte, c);
    o.bytes.push_back(byte);
    o.units.push_back(unit);
    o.points.push_back(c);
    byte += len;
    unit += unitsOf(c);
  }
  o.bytes.push_back(text.size());
  o.units.push_back(unit);
  return o;
}

// The byte offset of a UTF-16 offset that falls on a code point boundary.
std::optional<std::size_t> byteAt(const Offsets& o, std::size_t unit) {
  for (std::size_t i = 0; i < o.units.size(); ++i) {
    if (o.units[i] == unit) return o.bytes[i];
    if (o.units[i] > unit) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::size_t utf16Length(std::string_view utf8) {
  std::size_t units = 0;
  for (char32_t c : decodeUtf8(utf8)) units += unitsOf(c);
  return units;
}

std::string_view utf16Prefix(std::string_view utf8, std::size_t units) {
  std::size_t byte = 0, unit = 0;
  while (byte < utf8.size()) {
    char32_t c = 0;
    const std::size_t len = decodeUtf8At(utf8, byte, c);
    if (unit + unitsOf(c) > units) break;
    unit += unitsOf(c);
    byte += len;
  }
  return utf8.substr(0, byte);
}

void EditableText::setText(std::string text) {
  text_ = std::move(text);
  selection_ = {utf16Length(text_), 0};
}

void EditableText::setSelection(Utf16Range range) {
  const Offsets o = offsetsOf(text_);
  const std::size_t total = o.units.back();
  std::size_t start = std::min(range.location, total);
  std::size_t end = std::min(range.location + range.length, total);
  while (start > 0 && !byteAt(o, start)) --start;
  while (end < total && !byteAt(o, end)) ++end;
  selection_ = {start, end - start};
}

std::optional<Utf16Range> EditableText::rangeForDeleteBackward() const {
  if (selection_.length > 0) return selection_;
  if (selection_.location == 0) return std::nullopt;
  const Offsets o = offsetsOf(text_);
  std::size_t i = 0;
  while (i + 1 < o.units.size() && o.units[i + 1] <= selection_.location) ++i;  // the caret's index
  std::size_t start = i;
  while (start > 0) {
    --start;
    const bool joined = start > 0 && o.points[start - 1] == 0x200D;
    if (!extendsPrevious(o.points[start]) && !joined) break;
  }
  return Utf16Range{o.units[start], selection_.location - o.units[start]};
}

std::optional<std::string> EditableText::replaced(Utf16Range range, std::string_view replacement) const {
  const Offsets o = offsetsOf(text_);
  const auto from = byteAt(o, range.location);
  const auto to = byteAt(o, range.end());
  if (!from || !to) return std::nullopt;
  std::string out = text_.substr(0, *from);
  out.append(replacement);
  out.append(text_, *to, std::string::npos);
  return out;
}

bool EditableText::replace(Utf16Range range, std::string_view replacement) {
  auto next = replaced(range, replacement);
  if (!next) return false;
  text_ = std::move(*next);
  selection_ = {range.location + utf16Length(replacement), 0};
  return true;
}

}  // namespace platform::ui
