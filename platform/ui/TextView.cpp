#include "platform/ui/TextView.h"

#include <algorithm>
#include <limits>

#include "platform/NotificationCenter.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextInputNotifications.h"
#include "platform/ui/TextLines.h"
#include "platform/ui/Touch.h"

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

void TextView::setSelectedRange(Utf16Range range) {
  editable_.setSelection(range);
  setNeedsDisplay();
}

std::size_t TextView::offsetAt(Point p) const {
  const TextLines lines(text(), font_, wrapWidth());
  const double lineHeight = TextMeasurer::current().lineHeight(font_);
  const double row = std::floor((p.y - containerInset_.top) / lineHeight);
  const std::size_t line = row <= 0 ? 0 : std::min(std::size_t(row), lines.lines().size() - 1);
  return lines.offsetAt(line, p.x - containerInset_.left);
}

void TextView::placeCaret(const Touch& touch) {
  const Point p = touch.locationInView(this);
  const std::size_t at = offsetAt(p);
  switch (touch.tapCount()) {
    case 1:
      editable_.moveTo(at, (touch.modifiers() & kTouchModifierShift) != 0);
      break;
    case 2: {
      // The word of the character under the pointer (see TextField).
      const TextLines lines(text(), font_, wrapWidth());
      const std::size_t line = lines.lineOf(at);
      const bool leftOfIt = at > lines.lines()[line].start && containerInset_.left + lines.xOn(line, at) > p.x;
      editable_.setSelection(editable_.wordAt(leftOfIt ? at - 1 : at));
      break;
    }
    default:
      editable_.setSelection(editable_.lineAt(at));
      break;
  }
  setNeedsDisplay();
}

void TextView::touchesBegan(const TouchSet& touches, const Event& /*event*/) {
  clickStartsEditing_ = !editing_;
  if (editing_ && !touches.empty()) placeCaret(**touches.begin());
}

void TextView::touchesMoved(const TouchSet& touches, const Event& /*event*/) {
  // A drag selects from where the press put the caret.
  if (!editing_ || clickStartsEditing_ || touches.empty()) return;
  const Touch& touch = **touches.begin();
  if (touch.tapCount() != 1) return;
  editable_.moveTo(offsetAt(touch.locationInView(this)), true);
  setNeedsDisplay();
}

void TextView::touchesEnded(const TouchSet& touches, const Event& /*event*/) {
  if (!isFirstResponder()) becomeFirstResponder();
  if (clickStartsEditing_ && editing_ && !touches.empty()) placeCaret(**touches.begin());
  clickStartsEditing_ = false;
}

void TextView::moveCaret(CaretMove move, bool extendSelection) {
  static constexpr EditableText::Move kMoves[] = {EditableText::Move::kLeft, EditableText::Move::kRight,
                                                  EditableText::Move::kLineStart, EditableText::Move::kLineEnd};
  editable_.move(kMoves[static_cast<int>(move)], extendSelection);
  scrollRangeToVisible({editable_.caret(), 0});
  setNeedsDisplay();
}

void TextView::deleteForward() {
  if (auto range = editable_.rangeForDeleteForward()) replaceRange(*range, "");
}

void TextView::selectAll() {
  editable_.selectAll();
  setNeedsDisplay();
}

std::optional<std::string> TextView::copySelection() const {
  if (selectedRange().length == 0) return std::nullopt;
  return editable_.selectedText();
}

std::optional<std::string> TextView::cutSelection() {
  auto text = copySelection();
  if (!text || !replaceRange(selectedRange(), "")) return std::nullopt;
  return text;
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

namespace {
// The same colours as a text field's (TextCaret.cpp).
constexpr Color kTextCaretColor{0.26, 0.42, 0.95, 1};
constexpr Color kTextSelectionColor{0.67, 0.80, 0.98, 1};
constexpr double kTextCaretWidth = 2;
}  // namespace

void TextView::draw(GraphicsContext& g, const Rect& /*dirty*/) {
  if (editing_) {
    // The selection behind the text, line by line, or the caret.
    const TextLines lines(text(), font_, wrapWidth());
    const double lineHeight = TextMeasurer::current().lineHeight(font_);
    const Utf16Range selected = selectedRange();
    const auto lineTop = [&](std::size_t line) { return containerInset_.top + double(line) * lineHeight; };
    if (selected.length == 0) {
      const std::size_t line = lines.lineOf(selected.location);
      g.fillRect(
          {containerInset_.left + lines.xOn(line, selected.location), lineTop(line), kTextCaretWidth, lineHeight},
          kTextCaretColor);
    } else {
      for (std::size_t i = 0; i < lines.lines().size(); ++i) {
        const TextLine& l = lines.lines()[i];
        const std::size_t from = std::max(l.start, selected.location);
        const std::size_t to = std::min(l.end, selected.end());
        if (from > to || (from == to && selected.end() <= l.end)) continue;
        const double x0 = lines.xOn(i, from);
        // A selected line break shows as a little room after the line's text.
        const double x1 = lines.xOn(i, to) + (to < selected.end() && to == l.end ? font_.pointSize() / 3 : 0);
        g.fillRect({containerInset_.left + x0, lineTop(i), x1 - x0, lineHeight}, kTextSelectionColor);
      }
    }
  }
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
