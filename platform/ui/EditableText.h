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
class EditableText {
 public:
  const std::string& text() const { return text_; }
  // Replaces everything; the caret goes to the end.
  void setText(std::string text);
  Utf16Range selection() const { return selection_; }
  // Clamped to the text, and widened so that no surrogate pair is cut.
  void setSelection(Utf16Range range);

  // What typing replaces: the selection.
  Utf16Range rangeForInsert() const { return selection_; }
  // What a backspace removes: the selection, or the character before the caret (a code point
  // with the combining marks, variation selectors and joined characters that follow it);
  // nothing at the start.
  std::optional<Utf16Range> rangeForDeleteBackward() const;

  // The text with `range` replaced, or nothing when the range is outside the text or cuts a
  // surrogate pair.
  std::optional<std::string> replaced(Utf16Range range, std::string_view replacement) const;
  // Applies it; the caret goes after the replacement. False (nothing changed) when refused.
  bool replace(Utf16Range range, std::string_view replacement);

 private:
  std::string text_;
  Utf16Range selection_;
};

}  // namespace platform::ui
