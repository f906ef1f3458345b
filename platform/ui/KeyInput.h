#pragma once

#include <string_view>

namespace platform::ui {

// What a responder that takes typed text offers to whatever delivers keys (the desktop window,
// the keyboard stand-in in tests). The window hands keys to `Responder::currentFirstResponder()`
// when it implements this. Main thread only.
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
};

}  // namespace platform::ui
