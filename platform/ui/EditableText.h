#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

// A range of text in UTF-16 code units, as text delegates receive it.
struct Utf16Range {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  friend bool operator==(const Utf16Range&, const Utf16Range&) = default;
};

// The number of UTF-16 code units of UTF-8 text (a code point above U+FFFF counts 2).
std::size_t utf16Length(std::string_view utf8);
// The start of `utf8` up to `units` UTF-16 units (all of it when shorter; a cut surrogate pair
// stays out).
std::string_view utf16Prefix(std::string_view utf8, std::size_t units);

// The text and its selection (a caret when empty) that a field or text view edits. A plain
// value: the views ask their delegates before they apply an edit. UTF-8 inside, UTF-16 ranges
// outside.
//
// A selection has an anchor (where it started) and a caret (the end that moves): Shift with an
// arrow or a click moves the caret and keeps the anchor, as desktop text fields do.
class EditableText {
 public:
  // The caret moves of the arrow, Home and End keys. Lines are the text's paragraphs (between
  // line breaks).
  enum class Move { kLeft, kRight, kLineStart, kLineEnd };

  const std::string& text() const { return text_; }
  // Replaces everything; the caret goes to the end.
  void setText(std::string text);
  Utf16Range selection() const;
  // Clamped to the text, and widened so that no surrogate pair is cut. The anchor is the
  // range's start, the caret its end.
  void setSelection(Utf16Range range);
  // The moving end of the selection (the caret when nothing is selected).
  std::size_t caret() const { return caret_; }

  // Moves the caret by a character (a code point with what joins it) or to the line's start or
  // end. Without `extend` a selection collapses first: left and line start from its start, right
  // and line end from its end (an arrow only collapses it). With `extend` the anchor stays.
  void move(Move move, bool extend);
  // The caret to `unit` (on a character boundary); with `extend` the anchor stays (Shift-click,
  // a drag).
  void moveTo(std::size_t unit, bool extend);
  void selectAll();
  // The word holding the character at `unit` (the last one at the end): a run of letters and
  // digits, a run of spaces, or one other mark; and the line (paragraph) holding `unit`.
  Utf16Range wordAt(std::size_t unit) const;
  Utf16Range lineAt(std::size_t unit) const;
  // The selected text (empty with a caret).
  std::string selectedText() const;

  // What typing replaces: the selection.
  Utf16Range rangeForInsert() const { return selection(); }
  // What a backspace removes: the selection, or the character before the caret (a code point
  // with the combining marks, variation selectors and joined characters that follow it);
  // nothing at the start.
  std::optional<Utf16Range> rangeForDeleteBackward() const;
  // What the Delete key removes: the selection, or the character after the caret; nothing at
  // the end.
  std::optional<Utf16Range> rangeForDeleteForward() const;

  // The text with `range` replaced, or nothing when the range is outside the text or cuts a
  // surrogate pair.
  std::optional<std::string> replaced(Utf16Range range, std::string_view replacement) const;
  // Applies it; the caret goes after the replacement. False (nothing changed) when refused.
  bool replace(Utf16Range range, std::string_view replacement);

 private:
  std::string text_;
  std::size_t anchor_ = 0;
  std::size_t caret_ = 0;
};

}  // namespace platform::ui
