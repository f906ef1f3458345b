#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace platform::ui {

class GrowingTextView;

// What a growing text view asks and tells. Held weakly; every method has a default.
class GrowingTextViewDelegate {
 public:
  virtual ~GrowingTextViewDelegate() = default;
  virtual bool growingTextViewShouldBeginEditing(GrowingTextView& /*view*/) { return true; }
  virtual void growingTextViewDidBeginEditing(GrowingTextView& /*view*/) {}
  virtual bool growingTextViewShouldEndEditing(GrowingTextView& /*view*/) { return true; }
  virtual void growingTextViewDidEndEditing(GrowingTextView& /*view*/) {}
  // Before every edit by the user (the length rules of chat input live here).
  virtual bool growingTextViewShouldChangeTextInRange(GrowingTextView& /*view*/, Utf16Range /*range*/,
                                                      std::string_view /*replacement*/) {
    return true;
  }
  virtual void growingTextViewDidChange(GrowingTextView& /*view*/) {}
  // The return key. True: it is handled here and no line break goes into the text; false: a
  // line break is typed.
  virtual bool growingTextViewShouldReturn(GrowingTextView& /*view*/) { return false; }
  // The view is about to take `height` (its frame keeps its origin), and has taken it.
  virtual void growingTextViewWillChangeHeight(GrowingTextView& /*view*/, double /*height*/) {}
  virtual void growingTextViewDidChangeHeight(GrowingTextView& /*view*/, double /*height*/) {}
};

// A text input that grows with its text from minNumberOfLines to maxNumberOfLines lines and
// then scrolls, telling its delegate before and after each change of height. The text is
// edited by an inner text view (internalTextView(), the first responder while editing; keys
// reach it). A placeholder shows while the text is empty. Main thread only.
class GrowingTextView : public View {
 public:
  GrowingTextView();
  explicit GrowingTextView(const Rect& frame);
  ~GrowingTextView() override;

  std::string className() const override { return "HPGrowingTextView"; }

  const std::shared_ptr<TextView>& internalTextView() const;

  const std::string& text() const { return textView_->text(); }
  // Set in code: no delegate call, no notification; the height follows.
  void setText(std::string text);
  const std::string& placeholder() const { return placeholder_; }
  void setPlaceholder(std::string placeholder);
  Color placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(Color color);
  void setFont(Font font);
  const Font& font() const { return textView_->font(); }
  void setTextColor(Color color) { textView_->setTextColor(color); }
  void setTextAlignment(TextAlignment alignment) { textView_->setTextAlignment(alignment); }
  // Between the view's edges and the inner text view.
  EdgeInsets contentInset() const { return contentInset_; }
  void setContentInset(EdgeInsets insets);
  int minNumberOfLines() const { return minLines_; }
  void setMinNumberOfLines(int lines);
  int maxNumberOfLines() const { return maxLines_; }
  void setMaxNumberOfLines(int lines);
  bool isScrollable() const { return textView_->isScrollEnabled(); }
  void setScrollable(bool scrollable) { textView_->setScrollEnabled(scrollable); }

  void setDelegate(std::weak_ptr<GrowingTextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<GrowingTextViewDelegate> delegate() const { return delegate_.lock(); }

  // The inner text view's first-responder calls (this view itself never is the first
  // responder: call these through a GrowingTextView).
  bool becomeFirstResponder() { return internalTextView()->becomeFirstResponder(); }
  bool resignFirstResponder() { return textView_->resignFirstResponder(); }
  bool isFirstResponder() const { return textView_->isFirstResponder(); }

  // The lines the text takes at the current width (at least one).
  int numberOfLinesOfText() const;
  // Shows the end of the text (after the last line break or character).
  void scrollToEnd();
  // Recomputes the height from the text and the line limits (done after every change).
  void refreshHeight();

  void layoutSubviews() override;
  void draw(GraphicsContext& context, const Rect& dirty) override;

 protected:
  void willMoveToWindow(Window* window) override;

 private:
  class Relay;
  void init();
  void attachTextView() const;
  double heightForLines(int lines) const;

  std::shared_ptr<TextView> textView_;
  std::shared_ptr<Relay> relay_;
  std::weak_ptr<GrowingTextViewDelegate> delegate_;
  std::string placeholder_;
  Color placeholderColor_{0.7, 0.7, 0.7, 1};
  EdgeInsets contentInset_;
  int minLines_ = 1;
  int maxLines_ = 3;
};

}  // namespace platform::ui
