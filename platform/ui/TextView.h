#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/EditableText.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextEditing.h"

namespace platform::ui {

class TextView;

// What a text view asks and tells. Held weakly; every method has a default.
class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView& /*view*/) { return true; }
  virtual void textViewDidBeginEditing(TextView& /*view*/) {}
  virtual bool textViewShouldEndEditing(TextView& /*view*/) { return true; }
  virtual void textViewDidEndEditing(TextView& /*view*/) {}
  // Before every edit by the user (the return key's line break included).
  virtual bool textViewShouldChangeTextInRange(TextView& /*view*/, Utf16Range /*range*/,
                                               std::string_view /*replacement*/) {
    return true;
  }
  // After each accepted edit.
  virtual void textViewDidChange(TextView& /*view*/) {}
};

// Editable text of several lines that scrolls when it is taller than the view. Editing works
// as in a text field (TextField.h): a tap or becomeFirstResponder starts it when the delegate
// agrees, each accepted edit tells the delegate and posts kTextViewTextDidChangeNotification
// once, the return key inserts a line break (through the same should-change), and the
// keyboard stand-in follows. Text set in code asks nobody and posts nothing. Clicks and the
// desktop's editing keys move the caret and select as in a text field; the caret and the
// selection are drawn on lines broken as the text's own (TextLines). Main thread only.
class TextView : public ScrollView, public KeyInput, private TextEditing::Client {
 public:
  TextView();
  explicit TextView(const Rect& frame);
  ~TextView() override;

  std::string className() const override { return "UITextView"; }

  const std::string& text() const { return editor_.text(); }
  void setText(std::string text);
  const Font& font() const { return font_; }
  void setFont(Font font);
  Color textColor() const { return textColor_; }
  void setTextColor(Color color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  bool isEditable() const { return editableFlag_; }
  void setEditable(bool on) { editableFlag_ = on; }
  // Between the bounds and the text (8 pt above and below, 5 pt at the sides by default).
  EdgeInsets textContainerInset() const { return containerInset_; }
  void setTextContainerInset(EdgeInsets insets);

  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

  Utf16Range selectedRange() const { return editor_.selection(); }
  void setSelectedRange(Utf16Range range);
  bool isEditing() const { return editor_.isEditing(); }

  // The height the text takes at the view's width (insets included).
  double textHeight() const;
  // Scrolls so that the line holding the end of `range` shows.
  void scrollRangeToVisible(Utf16Range range);

  // An edit as the user makes it (see TextField::replaceRange).
  bool replaceRange(Utf16Range range, std::string_view replacement);

  // ---- KeyInput ------------------------------------------------------------------------------
  bool hasText() const override { return !text().empty(); }
  void insertText(std::string_view utf8) override;
  void deleteBackward() override;
  void returnKey() override { insertText("\n"); }
  void moveCaret(CaretMove move, bool extendSelection) override;
  void deleteForward() override;
  void selectAll() override;
  std::optional<std::string> copySelection() const override;
  std::optional<std::string> cutSelection() override;

  bool canBecomeFirstResponder() const override;
  bool canResignFirstResponder() const override;
  // A click places the caret (Shift: extends the selection), a drag selects, a double click
  // selects the word and a triple click the line (paragraph).
  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void touchesMoved(const TouchSet& touches, const Event& event) override;
  void touchesEnded(const TouchSet& touches, const Event& event) override;
  void layoutSubviews() override;
  void draw(GraphicsContext& context, const Rect& dirty) override;

 protected:
  void didBecomeFirstResponder() override;
  void didResignFirstResponder() override;

 private:
  void init();
  void updateContentSize();
  double wrapWidth() const;
  // ---- TextEditing::Client -------------------------------------------------------------------
  bool shouldReplaceText(Utf16Range range, std::string_view replacement) override;
  void didReplaceText() override;
  void selectionDidChange() override { setNeedsDisplay(); }
  Point locationOf(const Touch& touch) const override;
  // `p` in content coordinates.
  std::size_t offsetAt(Point p) const override;
  bool caretIsRightOf(Point p, std::size_t offset) const override;
  bool isSingleLine() const override { return false; }

  TextEditing editor_{*this};
  Font font_ = Font::systemFont(17);
  Color textColor_ = Color::black();
  TextAlignment alignment_ = TextAlignment::Left;
  EdgeInsets containerInset_{8, 5, 8, 5};
  bool editableFlag_ = true;
  std::weak_ptr<TextViewDelegate> delegate_;
};

using TextViewPtr = std::shared_ptr<TextView>;

}  // namespace platform::ui
