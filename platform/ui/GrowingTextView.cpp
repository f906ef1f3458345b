/*
 * Wraps an inner text view and sizes itself to the text. Typing reaches the Relay as inner
 * delegate calls, and it forwards them to the outer delegate; edits and setters that affect layout
 * end in refreshHeight(), which counts lines, clamps them to the limits, resizes both views and
 * picks the scroll position. The inner view is made in the constructor but becomes a subview only
 * later, through attachTextView(), once a shared pointer holds this view.
 */
#include "platform/ui/GrowingTextView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Graphics.h"

namespace platform::ui {

// Hands the inner text view's questions to the growing view's delegate. Owned by the growing
// view; the inner view holds it weakly, so `owner` is valid whenever it is called.
class GrowingTextView::Relay : public TextViewDelegate {
 public:
  explicit Relay(GrowingTextView& owner) : owner_(owner) {}

  bool textViewShouldBeginEditing(TextView&) override {
    // Locks the weak delegate for the length of the call; with no delegate, editing is allowed.
    auto d = owner_.delegate();
    return !d || d->growingTextViewShouldBeginEditing(owner_);
  }
  void textViewDidBeginEditing(TextView&) override {
    if (auto d = owner_.delegate()) d->growingTextViewDidBeginEditing(owner_);
  }
  bool textViewShouldEndEditing(TextView&) override {
    auto d = owner_.delegate();
    return !d || d->growingTextViewShouldEndEditing(owner_);
  }
  void textViewDidEndEditing(TextView&) override {
    if (auto d = owner_.delegate()) d->growingTextViewDidEndEditing(owner_);
  }
  bool textViewShouldChangeTextInRange(TextView&, Utf16Range range, std::string_view replacement) override {
    auto d = owner_.delegate();
    // Only a replacement that is exactly one line break counts as the return key; pasted text
    // containing breaks goes to the range question. A return the delegate does not handle is still
    // put to that question below.
    if (replacement == "\n" && d && d->growingTextViewShouldReturn(owner_)) return false;
    return !d || d->growingTextViewShouldChangeTextInRange(owner_, range, replacement);
  }
  void textViewDidChange(TextView&) override {
    // The height is settled before the delegate hears of the change, so it sees the new frame.
    owner_.refreshHeight();
    owner_.setNeedsDisplay();  // the placeholder
    if (auto d = owner_.delegate()) d->growingTextViewDidChange(owner_);
  }

 private:
  GrowingTextView& owner_;
};

GrowingTextView::GrowingTextView() { init(); }

GrowingTextView::GrowingTextView(const Rect& frame) : View(frame) { init(); }

GrowingTextView::~GrowingTextView() = default;

void GrowingTextView::init() {
  textView_ = std::make_shared<TextView>(insetRect(bounds(), contentInset_));
  // The placeholder is drawn by the outer view, beneath this one, so the inner view must be
  // see-through.
  textView_->setBackgroundColor(std::nullopt);
  textView_->setOpaque(false);
  textView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
  relay_ = std::make_shared<Relay>(*this);
  textView_->setDelegate(relay_);
}

void GrowingTextView::attachTextView() const {
  if (textView_->superview()) return;
  // A view cannot be a superview while it is being made: the inner view joins once this one
  // is held.
  auto self = std::const_pointer_cast<View>(weak_from_this().lock());
  // Still under construction, or not held by a shared pointer: a later internalTextView() or
  // willMoveToWindow() tries again.
  if (!self) return;
  textView_->setFrame(insetRect(bounds(), contentInset_));
  self->addSubview(textView_);
}

const std::shared_ptr<TextView>& GrowingTextView::internalTextView() const {
  attachTextView();
  return textView_;
}

void GrowingTextView::willMoveToWindow(Window* window) {
  View::willMoveToWindow(window);
  attachTextView();
}

void GrowingTextView::setText(std::string text) {
  textView_->setText(std::move(text));
  // The Relay is not relied on here, so the height is refreshed directly; the delegate's height
  // calls can still come from it.
  refreshHeight();
  setNeedsDisplay();
}

void GrowingTextView::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

void GrowingTextView::setPlaceholderColor(Color color) {
  placeholderColor_ = color;
  setNeedsDisplay();
}

void GrowingTextView::setFont(Font font) {
  textView_->setFont(std::move(font));
  refreshHeight();
}

void GrowingTextView::setContentInset(EdgeInsets insets) {
  contentInset_ = insets;
  // Goes before the refresh, because the inset changes the width the text wraps to and so its line
  // count.
  textView_->setFrame(insetRect(bounds(), contentInset_));
  refreshHeight();
}

void GrowingTextView::setMinNumberOfLines(int lines) {
  minLines_ = std::max(1, lines);
  // Keeps min at or below max, which std::clamp in refreshHeight() requires: a minimum of 5
  // against a maximum of 3 raises the maximum to 5.
  maxLines_ = std::max(maxLines_, minLines_);
  refreshHeight();
}

void GrowingTextView::setMaxNumberOfLines(int lines) {
  maxLines_ = std::max(1, lines);
  minLines_ = std::min(minLines_, maxLines_);
  refreshHeight();
}

int GrowingTextView::numberOfLinesOfText() const {
  const EdgeInsets ti = textView_->textContainerInset();
  const double textOnly = textView_->textHeight() - ti.top - ti.bottom;
  const double line = TextMeasurer::current().lineHeight(font());
  // Rounds rather than truncates, so 79.6 points of text at 20 a line is 4 lines, not 3. Empty
  // text and a zero line height both give 1.
  return line > 0 ? std::max(1, static_cast<int>(std::lround(textOnly / line))) : 1;
}

double GrowingTextView::heightForLines(int lines) const {
  const EdgeInsets ti = textView_->textContainerInset();
  return lines * TextMeasurer::current().lineHeight(font()) + ti.top + ti.bottom + contentInset_.top +
         contentInset_.bottom;
}

// With 20-point lines, container insets of 8 above and below and no content inset, four lines
// under a maximum of 3 give 3 * 20 + 16 = 76, and the text scrolls to its end.
void GrowingTextView::refreshHeight() {
  const int lines = numberOfLinesOfText();
  const double height = heightForLines(std::clamp(lines, minLines_, maxLines_));
  // The tolerance keeps floating-point noise from setting off resizes and delegate calls.
  if (std::fabs(height - frame().height()) > 0.01) {
    if (auto d = delegate()) d->growingTextViewWillChangeHeight(*this, height);
    Rect f = frame();
    f.size.height = height;
    setFrame(f);
    textView_->setFrame(insetRect(bounds(), contentInset_));
    if (auto d = delegate()) d->growingTextViewDidChangeHeight(*this, height);
  }
  // Text that fits goes back to the top, so no offset is left over from when it was longer.
  if (lines > maxLines_)
    scrollToEnd();
  else
    textView_->setContentOffset({0, 0});
}

// An empty range at the end, counted in UTF-16 units and not in the string's UTF-8 bytes.
void GrowingTextView::scrollToEnd() { textView_->scrollRangeToVisible({utf16Length(text()), 0}); }

void GrowingTextView::layoutSubviews() { textView_->setFrame(insetRect(bounds(), contentInset_)); }

void GrowingTextView::draw(GraphicsContext& g, const Rect& /*dirty*/) {
  if (!text().empty() || placeholder_.empty()) return;
  const EdgeInsets ti = textView_->textContainerInset();
  TextStyle style;
  style.font = font();
  style.color = placeholderColor_;
  style.centerVertically = false;
  // Applies the same two insets as the typed text, so the placeholder sits where the first line
  // will appear.
  const Rect inner = insetRect(bounds(), contentInset_);
  g.drawText(placeholder_, insetRect(inner, ti), style);
}

}  // namespace platform::ui
