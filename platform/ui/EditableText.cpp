/*
 * Edits UTF-8 text through UTF-16 offsets by decoding the string into parallel tables of byte
 * offsets, unit offsets and code points, then searching those tables. The anchor and caret are
 * UTF-16 offsets as well, and the tables' extra last entry lets the end of the text be looked up
 * like any other boundary. The delete queries only compute a range; the text changes once such a
 * range goes to replace, which builds the new string through replaced and then sets the caret.
 * Each operation that needs the tables decodes the whole text again, so nothing has to be kept in
 * step with edits.
 */
#include "platform/ui/EditableText.h"

#include <algorithm>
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

// A letter, an emoji above U+FFFF and a letter give bytes 0, 1, 5, 6 and units 0, 1, 3, 4, but
// only three points. An index equal to points.size() is therefore valid in bytes and units and out
// of range in points.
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
    // Units rise strictly, so passing the wanted offset proves that it lies inside a surrogate
    // pair: with units 0, 1, 3, a search for 2 stops at 3.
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
    // A pair is taken whole or not at all: a letter and an emoji limited to 2 units yield the
    // letter alone, since the emoji would bring the count to 3.
    if (unit + unitsOf(c) > units) break;
    unit += unitsOf(c);
    byte += len;
  }
  return utf8.substr(0, byte);
}

void EditableText::setText(std::string text) {
  text_ = std::move(text);
  anchor_ = caret_ = utf16Length(text_);
}

Utf16Range EditableText::selection() const {
  const std::size_t from = std::min(anchor_, caret_);
  return {from, std::max(anchor_, caret_) - from};
}

void EditableText::setSelection(Utf16Range range) {
  const Offsets o = offsetsOf(text_);
  const std::size_t total = o.units.back();
  // The start rounds down and the end rounds up. With units 0, 1, 3, an empty range at 2 becomes
  // location 1, length 2, so a caret placed inside a pair turns into a selection of that pair.
  std::size_t start = std::min(range.location, total);
  std::size_t end = std::min(range.location + range.length, total);
  while (start > 0 && !byteAt(o, start)) --start;
  while (end < total && !byteAt(o, end)) ++end;
  anchor_ = start;
  caret_ = end;
}

namespace {

// The index of the code point that starts at or contains UTF-16 offset `unit`.
std::size_t pointIndex(const Offsets& o, std::size_t unit) {
  // An offset at the end gives points.size(), so callers must check or clamp the index before they
  // read points.
  std::size_t i = 0;
  while (i + 1 < o.units.size() && o.units[i + 1] <= unit) ++i;
  return i;
}

// The character boundary before `unit`: one code point back, and further back over the code
// points that belong to the character before them.
std::size_t previousBoundary(const Offsets& o, std::size_t unit) {
  std::size_t start = pointIndex(o, unit);
  while (start > 0) {
    --start;
    // A code point after a zero-width joiner belongs to the one before the joiner, so the walk
    // goes on. Two joined emoji have units 0, 2 (the joiner) and 3; from 5 the walk passes the
    // second emoji and the joiner and stops at 0.
    const bool joined = start > 0 && o.points[start - 1] == 0x200D;
    if (!extendsPrevious(o.points[start]) && !joined) break;
  }
  return o.units[start];
}

// The character boundary after `unit` (the end at the end).
std::size_t nextBoundary(const Offsets& o, std::size_t unit) {
  const std::size_t count = o.points.size();
  std::size_t i = pointIndex(o, unit);
  if (i >= count) return o.units.back();
  ++i;
  while (i < count && (extendsPrevious(o.points[i]) || o.points[i - 1] == 0x200D)) ++i;
  return o.units[i];
}

// What a double click takes together: letters and digits (any script), spaces, or neither.
enum class WordClass { kSpace, kWord, kOther };

WordClass classOf(char32_t c) {
  // The ideographic space U+3000 must be tested here, because the punctuation range below also
  // contains it and would make it kOther.
  if (c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0) return WordClass::kSpace;
  if (c == '\n') return WordClass::kOther;
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') return WordClass::kWord;
  // ASCII punctuation and the CJK and full-width punctuation blocks stand alone.
  if (c < 0x80 || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F) || (c >= 0xFF1A && c <= 0xFF20) ||
      (c >= 0x2000 && c <= 0x206F)) {
    return WordClass::kOther;
  }
  // Whatever is left counts as a word, including accented letters, ideographs and emoji, so an
  // unbroken run of them is taken together.
  return WordClass::kWord;
}

}  // namespace

std::optional<Utf16Range> EditableText::rangeForDeleteBackward() const {
  const Utf16Range selected = selection();
  if (selected.length > 0) return selected;
  if (caret_ == 0) return std::nullopt;
  const std::size_t start = previousBoundary(offsetsOf(text_), caret_);
  return Utf16Range{start, caret_ - start};
}

std::optional<Utf16Range> EditableText::rangeForDeleteForward() const {
  const Utf16Range selected = selection();
  if (selected.length > 0) return selected;
  const Offsets o = offsetsOf(text_);
  const std::size_t end = nextBoundary(o, caret_);
  if (end <= caret_) return std::nullopt;
  return Utf16Range{caret_, end - caret_};
}

void EditableText::move(Move move, bool extend) {
  const Offsets o = offsetsOf(text_);
  const Utf16Range selected = selection();
  std::size_t from = caret_;
  if (!extend && selected.length > 0) {
    // An arrow only collapses the selection to its side.
    if (move == Move::kLeft || move == Move::kRight) {
      anchor_ = caret_ = move == Move::kLeft ? selected.location : selected.end();
      return;
    }
    // With "ab", a line break and "cd", and units 1 to 4 selected, kLineStart works from 1 and
    // reaches 0, while kLineEnd works from 4 and reaches 5.
    from = move == Move::kLineStart ? selected.location : selected.end();
  }
  std::size_t to = from;
  switch (move) {
    case Move::kLeft:
      to = from == 0 ? 0 : previousBoundary(o, from);
      break;
    case Move::kRight:
      to = nextBoundary(o, from);
      break;
    case Move::kLineStart:
      to = lineAt(from).location;
      break;
    case Move::kLineEnd:
      to = lineAt(from).end();
      break;
  }
  caret_ = to;
  if (!extend) anchor_ = to;
}

void EditableText::moveTo(std::size_t unit, bool extend) {
  const Offsets o = offsetsOf(text_);
  // Unlike setSelection, this only rounds down, so without `extend` the result is a plain caret
  // even when `unit` falls inside a pair.
  std::size_t to = std::min(unit, o.units.back());
  while (to > 0 && !byteAt(o, to)) --to;
  caret_ = to;
  if (!extend) anchor_ = to;
}

void EditableText::selectAll() {
  anchor_ = 0;
  caret_ = utf16Length(text_);
}

Utf16Range EditableText::wordAt(std::size_t unit) const {
  const Offsets o = offsetsOf(text_);
  const std::size_t count = o.points.size();
  if (count == 0) return {};
  // The clamp to count - 1 makes an offset at the end pick the last character: in "ab cd", unit 5
  // gives location 3, length 2. The empty text has returned already, so count - 1 cannot wrap.
  const std::size_t i = std::min(pointIndex(o, std::min(unit, o.units.back())), count - 1);
  const WordClass kind = classOf(o.points[i]);
  std::size_t start = i;
  std::size_t end = i + 1;
  if (kind != WordClass::kOther) {
    while (start > 0 && classOf(o.points[start - 1]) == kind) --start;
    while (end < count && classOf(o.points[end]) == kind) ++end;
  }
  return {o.units[start], o.units[end] - o.units[start]};
}

Utf16Range EditableText::lineAt(std::size_t unit) const {
  const Offsets o = offsetsOf(text_);
  const std::size_t count = o.points.size();
  // The index may equal count, which gives an empty line after a trailing line break. In "ab", a
  // line break and "cd", offset 2 belongs to the first line and 3 to the second; the break itself
  // is in neither range.
  const std::size_t at = std::min(pointIndex(o, std::min(unit, o.units.back())), count);
  std::size_t start = at;
  while (start > 0 && o.points[start - 1] != '\n') --start;
  std::size_t end = at;
  while (end < count && o.points[end] != '\n') ++end;
  return {o.units[start], o.units[end] - o.units[start]};
}

std::string EditableText::selectedText() const {
  const Offsets o = offsetsOf(text_);
  const Utf16Range selected = selection();
  const auto from = byteAt(o, selected.location);
  const auto to = byteAt(o, selected.end());
  if (!from || !to) return {};
  return text_.substr(*from, *to - *from);
}

std::optional<std::string> EditableText::replaced(Utf16Range range, std::string_view replacement) const {
  const Offsets o = offsetsOf(text_);
  const auto from = byteAt(o, range.location);
  const auto to = byteAt(o, range.end());
  if (!from || !to) return std::nullopt;
  // Works on a copy, so a caller can look at the result without applying it. An empty range
  // inserts, and an empty replacement deletes.
  std::string out = text_.substr(0, *from);
  out.append(replacement);
  out.append(text_, *to, std::string::npos);
  return out;
}

bool EditableText::replace(Utf16Range range, std::string_view replacement) {
  auto next = replaced(range, replacement);
  if (!next) return false;
  text_ = std::move(*next);
  // The text before the range is unchanged, so its location still holds: replacing units 1 to 3 of
  // "abcd" with one emoji puts the caret at 1 + 2 = 3.
  anchor_ = caret_ = range.location + utf16Length(replacement);
  return true;
}

}  // namespace platform::ui
