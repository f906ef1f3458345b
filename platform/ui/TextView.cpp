/*
 * Shows and edits multi-line text inside a scroll view, with the text, selection and edits held by
 * editor_. Touches and key commands go to the editor, which calls back through its Client
 * interface to ask for permission, map points to offsets and report accepted edits. Wrapping,
 * content height, hit testing and drawing share font_, containerInset_ and wrapWidth(), so they
 * have to agree on where lines break. A change to the text, font or insets therefore recomputes
 * the content size before it asks for a redraw.
 */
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
  // Covers destruction in the middle of editing, when didResignFirstResponder has not run: it
  // pairs the earlier textInputDidBegin. The delegate and the notification center hear nothing
  // here.
  if (editor_.isEditing()) Keyboard::shared().textInputDidEnd();
}

void TextView::init() {
  setBackgroundColor(Color::white());
  setShowsHorizontalScrollIndicator(false);
}

void TextView::setText(std::string text) {
  editor_.setText(std::move(text));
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
  // Alignment moves lines sideways without changing where they break, so the content size stays as
  // it is.
  alignment_ = alignment;
  setNeedsDisplay();
}

void TextView::setTextContainerInset(EdgeInsets insets) {
  containerInset_ = insets;
  updateContentSize();
  setNeedsDisplay();
}

double TextView::wrapWidth() const {
  // At the default insets a view 320 wide wraps at 320 - 5 - 5 = 310. The floor of 1 keeps the
  // width positive for a view narrower than its insets, such as one with an empty frame.
  return std::max(1.0, bounds().width() - containerInset_.left - containerInset_.right);
}

double TextView::textHeight() const {
  auto& m = TextMeasurer::current();
  // An empty text, or one ending in a line break, still has a line for the caret.
  double h = m.wrappedSize(text(), font_, wrapWidth(), LineBreakMode::WordWrap, 0).height;
  if (text().empty() || text().back() == '\n') h += m.lineHeight(font_);
  return h + containerInset_.top + containerInset_.bottom;
}

// The content is exactly as wide as the bounds, so only the height can give it room to scroll.
void TextView::updateContentSize() { setContentSize({bounds().width(), textHeight()}); }

// A new width breaks the lines elsewhere and so changes the height, hence the recalculation on
// each layout.
void TextView::layoutSubviews() { updateContentSize(); }

void TextView::scrollRangeToVisible(Utf16Range range) {
  auto& m = TextMeasurer::current();
  // The height of the text up to the end of the range gives the bottom of the line that holds that
  // end. As in textHeight, an empty prefix or one ending in a line break needs one more line,
  // since the caret then sits on the next line.
  const std::string_view prefix = utf16Prefix(text(), range.end());
  double bottom = m.wrappedSize(prefix, font_, wrapWidth(), LineBreakMode::WordWrap, 0).height;
  if (prefix.empty() || prefix.back() == '\n') bottom += m.lineHeight(font_);
  bottom += containerInset_.top;
  const double top = bottom - m.lineHeight(font_);
  const double h = bounds().height();
  double y = contentOffset().y;
  // With lines of 20, insets of 8, a height of 100 and an offset of 0, a range ending on the sixth
  // line has bottom = 120 + 8 = 128. As 128 + 8 is more than 100, y becomes 36. A line that
  // already shows leaves y unchanged.
  if (bottom + containerInset_.bottom > y + h) y = bottom + containerInset_.bottom - h;
  // Tested last, so the top of the line wins when the view is too short to show the line and its
  // insets together.
  if (top - containerInset_.top < y) y = top - containerInset_.top;
  setContentOffset(clampToContent({contentOffset().x, y}));
}

// ---- Editing ---------------------------------------------------------------------------------

bool TextView::canBecomeFirstResponder() const {
  // These checks come first so that the delegate is not asked about a view that cannot be edited
  // anyway. The delegate is asked on each call that gets past them, even if editing does not
  // follow.
  if (!editableFlag_ || !isUserInteractionEnabled()) return false;
  auto d = delegate();
  return !d || d->textViewShouldBeginEditing(const_cast<TextView&>(*this));
}

bool TextView::canResignFirstResponder() const {
  // A forced end skips the delegate, which could otherwise refuse it.
  if (isForcingEndEditing()) return true;
  auto d = delegate();
  return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder() {
  // The editor changes state before anyone is told, so the delegate and observers are called with
  // editing already begun. didResignFirstResponder keeps the same order: editor, delegate,
  // notification, keyboard.
  editor_.beginEditing();
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidBeginEditing(*this);
  NotificationCenter::defaultCenter().post(kTextViewTextDidBeginEditingNotification, this);
  Keyboard::shared().textInputDidBegin();
}

void TextView::didResignFirstResponder() {
  editor_.endEditing();
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidEndEditing(*this);
  NotificationCenter::defaultCenter().post(kTextViewTextDidEndEditingNotification, this);
  Keyboard::shared().textInputDidEnd();
}

void TextView::setSelectedRange(Utf16Range range) {
  editor_.setSelection(range);
  setNeedsDisplay();
}

std::size_t TextView::offsetAt(Point p) const {
  const TextLines lines(text(), font_, wrapWidth());
  const double lineHeight = TextMeasurer::current().lineHeight(font_);
  const double row = std::floor((p.y - containerInset_.top) / lineHeight);
  // With an inset of 8 and lines of 20, y = 50 gives floor(42 / 20) = row 2, the third line.
  // Points above the text take the first line and points below it the last. The test for row <= 0
  // precedes the cast because a negative double does not convert to an unsigned type.
  const std::size_t line = row <= 0 ? 0 : std::min(std::size_t(row), lines.lines().size() - 1);
  return lines.offsetAt(line, p.x - containerInset_.left);
}

Point TextView::locationOf(const Touch& touch) const { return touch.locationInView(this); }

bool TextView::caretIsRightOf(Point p, std::size_t offset) const {
  const TextLines lines(text(), font_, wrapWidth());
  const std::size_t line = lines.lineOf(offset);
  // At the start of a line there is no character to the caret's left on that line, so the answer
  // is false wherever `p` lies.
  return offset > lines.lines()[line].start && containerInset_.left + lines.xOn(line, offset) > p.x;
}

void TextView::touchesBegan(const TouchSet& touches, const Event& /*event*/) {
  if (!touches.empty()) editor_.touchBegan(**touches.begin());
}

void TextView::touchesMoved(const TouchSet& touches, const Event& /*event*/) {
  if (!touches.empty()) editor_.touchMoved(**touches.begin());
}

void TextView::touchesEnded(const TouchSet& touches, const Event& /*event*/) {
  // Focus comes before the editor handles the lift, so editing has begun, if it was allowed, by
  // the time touchEnded runs. The editor gets the touch even when focus was refused.
  if (!isFirstResponder()) becomeFirstResponder();
  if (touches.empty()) {
    editor_.touchCancelled();
  } else {
    editor_.touchEnded(**touches.begin());
  }
}

void TextView::moveCaret(CaretMove move, bool extendSelection) {
  editor_.moveCaret(move, extendSelection);
  // An empty range at the caret makes the caret's own line the one scrolled into view.
  scrollRangeToVisible({editor_.editable().caret(), 0});
}

void TextView::deleteForward() { editor_.deleteForward(); }

void TextView::selectAll() { editor_.selectAll(); }

std::optional<std::string> TextView::copySelection() const { return editor_.copy(); }

std::optional<std::string> TextView::cutSelection() { return editor_.cut(); }

bool TextView::replaceRange(Utf16Range range, std::string_view replacement) {
  return editor_.replace(range, replacement);
}

bool TextView::shouldReplaceText(Utf16Range range, std::string_view replacement) {
  auto d = delegate();
  return !d || d->textViewShouldChangeTextInRange(*this, range, replacement);
}

void TextView::didReplaceText() {
  // The size is updated first, so a delegate that scrolls or reads the content size in
  // textViewDidChange finds the new height.
  updateContentSize();
  setNeedsDisplay();
  if (auto d = delegate()) d->textViewDidChange(*this);
  NotificationCenter::defaultCenter().post(kTextViewTextDidChangeNotification, this);
}

void TextView::insertText(std::string_view utf8) { editor_.insert(utf8); }

void TextView::deleteBackward() { editor_.deleteBackward(); }

namespace {
// The same colours as a text field's (TextCaret.cpp).
constexpr Color kTextCaretColor{0.26, 0.42, 0.95, 1};
constexpr Color kTextSelectionColor{0.67, 0.80, 0.98, 1};
constexpr double kTextCaretWidth = 2;
}  // namespace

void TextView::draw(GraphicsContext& g, const Rect& /*dirty*/) {
  if (isEditing()) {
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
        // Skips lines the selection misses or only touches at an edge. An empty line inside it
        // still passes: for a line with start = end = 3 and a selection from 1 to 5, from and to
        // are both 3 but the selection goes on to 5, so a strip a third of the point size wide is
        // drawn.
        if (from > to || (from == to && selected.end() <= l.end)) continue;
        const double x0 = lines.xOn(i, from);
        // A selected line break shows as a little room after the line's text.
        const double x1 = lines.xOn(i, to) + (to < selected.end() && to == l.end ? font_.pointSize() / 3 : 0);
        g.fillRect({containerInset_.left + x0, lineTop(i), x1 - x0, lineHeight}, kTextSelectionColor);
      }
    }
  }
  // Comes after the caret is drawn, so an empty view that is being edited still shows one.
  if (text().empty()) return;
  TextStyle style;
  style.font = font_;
  style.color = textColor_;
  style.alignment = alignment_;
  // Word wrap at wrapWidth() is also what textHeight and TextLines work with. A different mode or
  // width here would part the drawn text from its caret, selection and scroll height.
  style.lineBreakMode = LineBreakMode::WordWrap;
  style.numberOfLines = 0;
  style.centerVertically = false;
  g.drawText(text(), {containerInset_.left, containerInset_.top, wrapWidth(), textHeight()}, style);
}

}  // namespace platform::ui
