#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::ui {

// The caret moves of the desktop's editing keys (←, →, Home, End).
enum class CaretMove { kLeft, kRight, kLineStart, kLineEnd };

// What a responder that takes typed text offers to whatever delivers keys (the desktop window,
// the keyboard stand-in in tests). The window hands keys to `Responder::currentFirstResponder()`
// when it implements this. The editing commands beyond typing have defaults that do nothing,
// for responders that only take text. Main thread only.
class KeyInput {
 public:
  virtual ~KeyInput() = default;

  virtual bool hasText() const = 0;
  // Text as typed or pasted (UTF-8); the responder applies its own rules (length, delegate).
  virtual void insertText(std::string_view utf8) = 0;
  // Removes the character (grapheme) before the caret or the selection.
  virtual void deleteBackward() = 0;
  // The return key; a single-line field asks its delegate, a text view inserts a line break.
  virtual void returnKey() = 0;

  // ---- Desktop editing -------------------------------------------------------------------------
  // Moves the caret; with `extendSelection` (Shift held) the selection grows or shrinks instead.
  virtual void moveCaret(CaretMove /*move*/, bool /*extendSelection*/) {}
  // The Delete key: removes the character after the caret or the selection.
  virtual void deleteForward() {}
  virtual void selectAll() {}
  // The text a copy puts on the clipboard: the selection; nothing without one, and nothing from
  // an input that keeps its text to itself (a password).
  virtual std::optional<std::string> copySelection() const { return std::nullopt; }
  // As copySelection, and the selection is deleted as a backspace would (the input's rules
  // apply); nothing when nothing was removed.
  virtual std::optional<std::string> cutSelection() { return std::nullopt; }
  // Clipboard text: goes in as typed text does, under the same rules.
  virtual void paste(std::string_view utf8) { insertText(utf8); }
};

}  // namespace platform::ui
