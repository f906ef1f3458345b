#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/EditableText.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/KeyInput.h"

namespace platform::ui {

class Touch;

// The editing a text field and a text view share, over the text and its selection
// (EditableText): whether editing is on (it starts with the caret at the end), edits as the user
// makes them (the view is asked first and told after), the desktop's editing keys, copy and cut,
// and clicks: one click places the caret (Shift: extends the selection), a drag selects from
// where the press put the caret, two clicks select the word under the pointer, three the line.
// A click that starts editing places the caret when it ends (the start put it at the end). The
// view lays its text out and says whom an edit tells (Client). Main thread only.
class TextEditing {
 public:
  class Client {
   public:
    // Before each edit by the user; false refuses it.
    virtual bool shouldReplaceText(Utf16Range range, std::string_view replacement) = 0;
    // After each accepted edit by the user.
    virtual void didReplaceText() = 0;
    // After the caret or the selection moved by a key or a click.
    virtual void selectionDidChange() = 0;
    // Where `touch` is in the view's own coordinates.
    [[nodiscard]] virtual Point locationOf(const Touch& touch) const = 0;
    // The UTF-16 offset a click at `p` (the view's coordinates) puts the caret at.
    [[nodiscard]] virtual std::size_t offsetAt(Point p) const = 0;
    // Whether the caret at `offset` stands right of `p` on its line, past the line's start (two
    // clicks there take the word before the caret).
    [[nodiscard]] virtual bool caretIsRightOf(Point p, std::size_t offset) const = 0;
    // A single line: three clicks select all of it (else the paragraph under the pointer).
    [[nodiscard]] virtual bool isSingleLine() const = 0;
    // The text shows no words (a password): two clicks select all of it.
    [[nodiscard]] virtual bool hidesWords() const { return false; }

   protected:
    ~Client() = default;
  };

  explicit TextEditing(Client& client) : client_(client) {}
  TextEditing(const TextEditing&) = delete;
  TextEditing& operator=(const TextEditing&) = delete;

  [[nodiscard]] const EditableText& editable() const { return editable_; }
  [[nodiscard]] const std::string& text() const { return editable_.text(); }
  // Text and selection set in code: nobody is asked or told.
  void setText(std::string text) { editable_.setText(std::move(text)); }
  void setSelection(Utf16Range range) { editable_.setSelection(range); }
  [[nodiscard]] Utf16Range selection() const { return editable_.selection(); }

  [[nodiscard]] bool isEditing() const { return editing_; }
  void beginEditing();
  void endEditing() { editing_ = false; }

  // An edit as the user makes it: false when the range is not in the text or the client refuses.
  bool replace(Utf16Range range, std::string_view replacement);
  // Typed text replaces the selection (nothing happens for none).
  void insert(std::string_view utf8);
  void deleteBackward();
  void deleteForward();
  void moveCaret(CaretMove move, bool extendSelection);
  void selectAll();
  // The selection's text; nothing without a selection.
  [[nodiscard]] std::optional<std::string> copy() const;
  // As copy, and the selection is removed as the user's edit; nothing when it was refused.
  std::optional<std::string> cut();

  void touchBegan(const Touch& touch);
  void touchMoved(const Touch& touch);
  void touchEnded(const Touch& touch);
  void touchCancelled() { clickStartsEditing_ = false; }

 private:
  void placeCaret(const Touch& touch);

  Client& client_;
  EditableText editable_;
  bool editing_ = false;
  bool clickStartsEditing_ = false;
};

}  // namespace platform::ui
