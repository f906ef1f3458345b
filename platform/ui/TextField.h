#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Control.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/TextInputTraits.h"

namespace platform::ui {

class LongPressGestureRecognizer;
class TextField;

// What a text field asks and tells. Held weakly; every method has a default.
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& /*field*/) { return true; }
  virtual void textFieldDidBeginEditing(TextField& /*field*/) {}
  virtual bool textFieldShouldEndEditing(TextField& /*field*/) { return true; }
  virtual void textFieldDidEndEditing(TextField& /*field*/) {}
  // Before every edit by the user: `range` (UTF-16 units of the current text) would become
  // `replacement` (UTF-8; empty for a deletion). False keeps the text as it is.
  virtual bool textFieldShouldChangeCharactersInRange(TextField& /*field*/, Utf16Range /*range*/,
                                                      std::string_view /*replacement*/) {
    return true;
  }
  // The clear button (performClear) may empty the field.
  virtual bool textFieldShouldClear(TextField& /*field*/) { return true; }
  // The return key; true sends the editing-did-end-on-exit event.
  virtual bool textFieldShouldReturn(TextField& /*field*/) { return true; }
};

// A single line of editable text.
//
// Editing: a tap on the field (or becomeFirstResponder) starts editing when the field is
// enabled and its delegate agrees: the caret goes to the end, the delegate hears
// didBeginEditing, the editing-did-begin event is sent, the begin notification is posted, and
// the keyboard stand-in rises. Typed text (KeyInput, from the desktop window or a test)
// replaces the selection after the delegate's should-change; each accepted edit sends the
// editing-changed event once and posts kTextFieldTextDidChangeNotification once. Resigning
// (resignFirstResponder, endEditing on an ancestor) ends editing the same way in reverse.
// Text set in code asks nobody and posts nothing.
//
// Subclasses may move the text (textRectForBounds, editingRectForBounds) and restrict the
// edit menu (canPerformAction). A long press shows the shared edit menu with the allowed
// commands. With a mouse and keyboard it edits as a desktop field: clicks and the editing keys
// (KeyInput) move the caret and select, the selection is drawn behind the text, and copy, cut
// and paste go through the same rules as typing. Main thread only.
class TextField : public Control, public KeyInput, private TextEditing::Client {
 public:
  TextField();
  explicit TextField(const Rect& frame);
  ~TextField() override;

  std::string className() const override { return "UITextField"; }

  const std::string& text() const { return editor_.text(); }
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  // The placeholder's colour (a light grey by default).
  Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(Color color);
  const Font& font() const { return font_; }
  void setFont(Font font);
  Color textColor() const { return textColor_; }
  void setTextColor(Color color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);

  // Secure entry (passwords): the field draws one bullet per character, never the text, and its
  // edit menu offers neither copy nor cut. Switching it while editing (a show-password box)
  // keeps the text, the caret and the editing.
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool secure);
  // The keyboard the field asks for; a pad's missing keys are dropped from typed text
  // (TextInputTraits.h).
  KeyboardType keyboardType() const { return keyboardType_; }
  void setKeyboardType(KeyboardType type) { keyboardType_ = type; }

  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  Utf16Range selectedRange() const { return editor_.selection(); }
  void setSelectedRange(Utf16Range range);
  bool isEditing() const { return editor_.isEditing(); }

  // Where the text is drawn while not editing, and while editing (the bounds by default).
  virtual Rect textRectForBounds(const Rect& bounds) const;
  virtual Rect editingRectForBounds(const Rect& bounds) const;
  // Whether the edit menu may offer `action`: selecting with text and no selection, copying
  // and cutting with a selection, pasting while editing.
  virtual bool canPerformAction(EditAction action, const void* sender) const;
  // Shows the shared edit menu at the field with the commands canPerformAction allows.
  void showEditMenu();

  // What the clear button does: empties the field when the delegate agrees (an edit: the
  // events and the notification follow).
  bool performClear();
  // An edit as the user makes it: asks the delegate, applies, sends editing changed, posts
  // the change. False when refused (or the range is not in the text).
  bool replaceRange(Utf16Range range, std::string_view replacement);

  // ---- KeyInput ------------------------------------------------------------------------------
  bool hasText() const override { return !text().empty(); }
  // Typed keys: what the keyboard type lacks is dropped first.
  void insertText(std::string_view utf8) override;
  void deleteBackward() override;
  void returnKey() override;
  void moveCaret(CaretMove move, bool extendSelection) override;
  void deleteForward() override;
  void selectAll() override;
  // A secure field gives nothing: a password never leaves it.
  std::optional<std::string> copySelection() const override;
  std::optional<std::string> cutSelection() override;
  // Line breaks become spaces: the field has one line.
  void paste(std::string_view utf8) override;

  // A click places the caret (Shift: extends the selection), a drag selects, a double click
  // selects the word and a triple click the whole line.
  void didTrackTouch(TouchPhase phase, const Touch& touch) override;

  bool canBecomeFirstResponder() const override;
  bool canResignFirstResponder() const override;
  void draw(GraphicsContext& context, const Rect& dirty) override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;
  unsigned willSendTouchUpInside() override;
  void willMoveToWindow(Window* window) override;

 private:
  void init();
  // ---- TextEditing::Client -------------------------------------------------------------------
  bool shouldReplaceText(Utf16Range range, std::string_view replacement) override;
  void didReplaceText() override;
  void selectionDidChange() override { setNeedsDisplay(); }
  Point locationOf(const Touch& touch) const override;
  // A click's offset depends on `p.x` only: the field has one line.
  std::size_t offsetAt(Point p) const override;
  bool caretIsRightOf(Point p, std::size_t offset) const override;
  bool isSingleLine() const override { return true; }
  bool hidesWords() const override { return secure_; }

  TextEditing editor_{*this};
  std::string placeholder_;
  Color placeholderColor_{0.7, 0.7, 0.7, 1};
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  bool secure_ = false;
  KeyboardType keyboardType_ = KeyboardType::Default;
  std::weak_ptr<TextFieldDelegate> delegate_;
  std::shared_ptr<LongPressGestureRecognizer> longPress_;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace platform::ui
