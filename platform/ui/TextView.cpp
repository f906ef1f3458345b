#include "platform/ui/TextView.h"

#include <algorithm>
#include <limits>

#include "platform/NotificationCenter.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextInputNotifications.h"

namespace platform::ui {

TextView::TextView() { init(); }

TextView::TextView(const Rect& frame) : ScrollView(frame) { init(); }

TextView::~TextView() {
  if (editing_) Keyboard::shared().textInputDidEnd();
}

void TextView::init() {
  setBackgroundColor(Color::white());
  setShowsHorizontalScrollIndicator(false);
}

void TextView::setText(std::string text) {
  editable_.setText(std::move(text));
  updateContentSize();
  setNeedsDisplay();
}

void TextView::setFont(Font font) {
  font_ = std::move(font);
  updateContentSize();
  setNeedsDisplay();
}

void TextView::setTextColor(Color color) {
  textColor_ = color;
  setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void TextView::setTextContainerInset(EdgeInsets insets) {
  containerInset_ = insets;
  updateContentSize();
  setNeedsDisplay();
}

double TextView::wrapWidth() const {
  return std::max(1.0, bounds().width() - containerInset_.left - containerInset_.right);
}

double TextView::textHeight() const {
  auto& m = TextMeasurer::current();
  // An empty text, or one ending in a line break, still has a line for the caret.
  double h = m.wrappedSize(text(), font_, wrapWidth(), LineBreakMode::WordWrap, 0).height;
  if (text().empty() || text().back() == '\n') h += m.lineHeight(font_);
  return h + containerInset_.top + containerInset_.bottom;
}

void TextView::updateContentSize() { setContentSize({bounds().width(), textHeight()}); }

void TextView::layoutSubviews() { updateContentSize(); }

void TextView::scrollRangeToVisible(Utf16Range range) {
  auto& m = TextMeasurer::current();
  const std::string_view prefix = utf16Prefix(text(), range.end());
  double bottom = m.wrappedSize(prefix, font_, wrapWidth(), LineBreakMode::WordWrap, 0).height;
  if (prefix.empty() || prefix.back() == '\n') bottom += m.lineHeight(font_);
  bottom += containerInset_.top;
  const double top = bottom - m.lineHeight(font_);
  const double h = bounds().height();
  double y = contentOffset().y;
  if (bottom + containerInset_.bottom > y + h) y = bottom + containerInset_.bottom - h;
  if (top - containerInset_.top < y) y = top - containerInset_.top;
  setContentOffset(clampToContent({contentOffset().x, y}));
}

// ---- Editing ---------------------------------------------------------------------------------

bool TextView::canBecomeFirstResponder() const {
  if (!editableFlag_ || !isUserInteractionEnabled()) return false;
  auto d = delegate();
  return !d || d->textViewShouldBeginEditing(const_cast<TextView&>(*this));
}

bool TextView::canResignFirstResponder() const {
  if (isForcingEndEditing()) return true;
  auto d = delegate();
  return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder() {
  editing_ = true;
  editable_.setSelection({utf16Length(text()), 0});
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
  NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification, this);
  Keyboard::shared().textInputDidBegin();
}

void TextView::didResignFirstResponder() {
  editing_ = false;
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
  NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, this);
  Keyboard::shared().textInputDidEnd();
}

void TextView::touchesEnded(const TouchSet& /*touches*/, const Event& /*event*/) {
  if (!isFirstResponder()) becomeFirstResponder();
}

bool TextView::replaceRange(Utf16Range range, std::string_view replacement) {
  if (!editable_.replaced(range, replacement)) return false;
  if (auto d = delegate(); d && !d->textViewShouldChangeTextInRange(*this, range, replacement)) return false;
  if (!editable_.replace(range, replacement)) return false;
  updateContentSize();
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, this);
  return true;
}

void TextView::insertText(std::string_view utf8) {
  if (!utf8.empty()) replaceRange(editable_.rangeForInsert(), utf8);
}

void TextView::deleteBackward() {
  if (auto range = editable_.rangeForDeleteBackward()) replaceRange(*range, "");
}

void TextView::draw(GraphicsContext& g, const Rect& /*dirty*/) {
  if (text().empty()) return;
  TextStyle style;
  style.font = font_;
  style.color = textColor_;
  style.alignment = alignment_;
  style.lineBreakMode = LineBreakMode::WordWrap;
  style.numberOfLines = 0;
  style.centerVertically = false;
  g.drawText(text(), {containerInset_.left, containerInset_.top, wrapWidth(), textHeight()}, style);
}

}  // namespace platform::ui
