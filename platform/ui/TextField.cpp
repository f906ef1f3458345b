/*
 * Joins one line of editable text to the responder, control and delegate machinery around it. Keys
 * and clicks are handed to editor_, which calls back through the TextEditing::Client overrides:
 * shouldReplaceText asks the delegate before an edit, and didReplaceText redraws, sends the
 * control event and posts the notification after it. Gaining or losing first responder switches
 * editing on or off and tells the shared keyboard. Secure entry leaves the stored text as it is:
 * drawing uses a masked copy, and offsets are converted between the two.
 */
#include "platform/ui/TextField.h"

#include "platform/NotificationCenter.h"
#include "platform/graphics/Utf8Text.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/TextCaret.h"
#include "platform/ui/TextInputNotifications.h"
#include "platform/ui/Touch.h"

namespace platform::ui {

TextField::TextField() { init(); }

TextField::TextField(const Rect& frame) : Control(frame) { init(); }

TextField::~TextField() {
  // A field that goes while editing takes the keyboard with it.
  if (editor_.isEditing()) Keyboard::shared().textInputDidEnd();
}

void TextField::init() {
  setOpaque(false);
  longPress_ = std::make_shared<LongPressGestureRecognizer>();
  longPress_->addAction(this, [](GestureRecognizer& r) {
    // Only the start of the press opens the menu; later states of the same press do not rebuild
    // it.
    if (r.state() != GestureState::Began) return;
    if (auto field = std::dynamic_pointer_cast<TextField>(r.view())) field->showEditMenu();
  });
}

// The view() test keeps a later move to another window from adding the recognizer a second time.
void TextField::willMoveToWindow(Window* window) {
  Control::willMoveToWindow(window);
  // Recognizers join once the field is held (not while it is being made).
  if (window && !longPress_->view()) addGestureRecognizer(longPress_);
}

void TextField::setText(std::string text) {
  editor_.setText(std::move(text));
  setNeedsDisplay();
}

void TextField::setPlaceholder(std::string placeholder) {
  placeholder_ = std::move(placeholder);
  setNeedsDisplay();
}

void TextField::setPlaceholderColor(Color color) {
  placeholderColor_ = color;
  setNeedsDisplay();
}

void TextField::setFont(Font font) {
  font_ = std::move(font);
  setNeedsDisplay();
}

void TextField::setTextColor(Color color) {
  textColor_ = color;
  setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool secure) {
  // Only switching on rebuilds an open menu; after switching off, copy and cut return the next
  // time the menu is shown.
  if (secure_ == secure) return;
  secure_ = secure;
  // An open menu loses copy and cut at once.
  const auto& menu = EditMenu::shared();
  if (secure && menu.isMenuVisible() && menu.targetView().get() == this) showEditMenu();
  setNeedsDisplay();
}

void TextField::setSelectedRange(Utf16Range range) {
  editor_.setSelection(range);
  setNeedsDisplay();
}

Rect TextField::textRectForBounds(const Rect& bounds) const { return bounds; }

// Follows textRectForBounds, so a subclass that overrides only that one moves the text in both
// states.
Rect TextField::editingRectForBounds(const Rect& bounds) const { return textRectForBounds(bounds); }

bool TextField::canPerformAction(EditAction action, const void* /*sender*/) const {
  const bool selection = selectedRange().length > 0;
  switch (action) {
    case EditAction::Select:
    case EditAction::SelectAll:
      return hasText() && !selection;
    case EditAction::Copy:
    case EditAction::Cut:
      return selection && !secure_;  // a password never leaves its field
    case EditAction::Delete:
      return selection;
    case EditAction::Paste:
      return isEditing();
  }
  return false;
}

// canPerformAction is virtual, so a subclass's restrictions apply here too. An idle field holding
// "abc" with nothing selected offers Select and SelectAll only.
void TextField::showEditMenu() {
  std::vector<EditAction> items;
  for (EditAction a : {EditAction::Cut, EditAction::Copy, EditAction::Paste, EditAction::Select, EditAction::SelectAll,
                       EditAction::Delete}) {
    if (canPerformAction(a, this)) items.push_back(a);
  }
  auto& menu = EditMenu::shared();
  if (items.empty()) {
    menu.setMenuVisible(false);
    return;
  }
  // shared_from_this needs the field to be owned by a shared_ptr already.
  menu.show(std::move(items), bounds(), shared_from_this());
}

// ---- Editing ---------------------------------------------------------------------------------

bool TextField::canBecomeFirstResponder() const {
  if (!isEnabled() || !isUserInteractionEnabled()) return false;
  auto d = delegate();
  // A missing or expired delegate counts as consent. The local shared_ptr keeps the delegate alive
  // during the call.
  return !d || d->textFieldShouldBeginEditing(const_cast<TextField&>(*this));
}

bool TextField::canResignFirstResponder() const {
  // A forced end does not ask the delegate, so it cannot be vetoed.
  if (isForcingEndEditing()) return true;
  auto d = delegate();
  return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
  // Editing is switched on before anyone is told, so the delegate and the observers already see
  // isEditing() as true.
  editor_.beginEditing();
  setNeedsDisplay();
  if (auto d = delegate()) d->textFieldDidBeginEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidBegin);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidBeginEditingNotification, this);
  Keyboard::shared().textInputDidBegin();
}

void TextField::didResignFirstResponder() {
  editor_.endEditing();
  setNeedsDisplay();
  // The menu is shared: it is closed only when it belongs to this field.
  if (EditMenu::shared().targetView().get() == this) EditMenu::shared().setMenuVisible(false);
  if (auto d = delegate()) d->textFieldDidEndEditing(*this);
  sendActionsForControlEvents(ControlEventEditingDidEnd);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidEndEditingNotification, this);
  Keyboard::shared().textInputDidEnd();
}

unsigned TextField::willSendTouchUpInside() {
  // A tap on a field that is already first responder must not send the begin events again.
  if (!isFirstResponder()) becomeFirstResponder();
  return 0;
}

bool TextField::replaceRange(Utf16Range range, std::string_view replacement) {
  return editor_.replace(range, replacement);
}

bool TextField::shouldReplaceText(Utf16Range range, std::string_view replacement) {
  auto d = delegate();
  return !d || d->textFieldShouldChangeCharactersInRange(*this, range, replacement);
}

// The editor calls this once per accepted edit. Code that changes the text around the editor's
// replace, as performClear does, has to send the event and the notification itself.
void TextField::didReplaceText() {
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
}

// Pasted text passes through here as well, so the same filter applies: with NumberPad, "1a2"
// reaches the editor as "12".
void TextField::insertText(std::string_view utf8) { editor_.insert(keysOfKeyboard(keyboardType_, utf8)); }

void TextField::deleteBackward() { editor_.deleteBackward(); }

// Neither changes the text nor resigns first responder; it only sends the event when the delegate
// allows it.
void TextField::returnKey() {
  auto d = delegate();
  if (!d || d->textFieldShouldReturn(*this)) sendActionsForControlEvents(ControlEventEditingDidEndOnExit);
}

void TextField::moveCaret(CaretMove move, bool extendSelection) { editor_.moveCaret(move, extendSelection); }

void TextField::deleteForward() { editor_.deleteForward(); }

void TextField::selectAll() { editor_.selectAll(); }

std::optional<std::string> TextField::copySelection() const {
  if (secure_) return std::nullopt;
  return editor_.copy();
}

std::optional<std::string> TextField::cutSelection() {
  // Checked before the editor is called, so a refused cut also leaves the selected text in place.
  if (secure_) return std::nullopt;
  return editor_.cut();
}

void TextField::paste(std::string_view utf8) {
  std::string line;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // The '\r' of a "\r\n" pair is skipped and its '\n' becomes the space, so "a\r\nb" gives "a b"
    // with one space. Working byte by byte is sound because UTF-8 never uses these two values
    // inside a longer character.
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    line.push_back(utf8[i] == '\n' || utf8[i] == '\r' ? ' ' : utf8[i]);
  }
  insertText(line);
}

Point TextField::locationOf(const Touch& touch) const { return touch.locationInView(this); }

std::size_t TextField::offsetAt(Point p) const {
  const double x = p.x;
  const Rect r = editingRectForBounds(bounds());
  if (!secure_) return caretOffsetAt(r, text(), x, font_, alignment_);
  // Bullets are one unit each: the n-th bullet stands for the n-th code point.
  const std::size_t bullets = caretOffsetAt(r, maskedText(text()), x, font_, alignment_);
  // Walks as many code points as there are bullets before the click and adds up their UTF-16
  // lengths. In "a😀b", a click after the second bullet gives 1 + 2 = 3. A click past the last
  // bullet runs the loop out and gives the full length.
  std::size_t units = 0, index = 0;
  for (char32_t c : decodeUtf8(text())) {
    if (index++ == bullets) break;
    units += c > 0xFFFF ? 2 : 1;
  }
  return units;
}

bool TextField::caretIsRightOf(Point p, std::size_t offset) const {
  // At offset 0 there is no text before the caret.
  if (offset == 0) return false;
  const Rect r = editingRectForBounds(bounds());
  return caretRect(r, text(), offset, font_, alignment_).x() > p.x;
}

void TextField::didTrackTouch(TouchPhase phase, const Touch& touch) {
  switch (phase) {
    case TouchPhase::Began:
      editor_.touchBegan(touch);
      break;
    case TouchPhase::Moved:
      editor_.touchMoved(touch);
      break;
    case TouchPhase::Ended:
      editor_.touchEnded(touch);
      break;
    // Any other phase drops a pending caret placement from a click that starts editing.
    default:
      editor_.touchCancelled();
      break;
  }
}

// Asks textFieldShouldClear rather than the should-change method, because editor_.setText bypasses
// shouldReplaceText. An already empty field returns true without an event or a notification.
bool TextField::performClear() {
  if (auto d = delegate(); d && !d->textFieldShouldClear(*this)) return false;
  if (text().empty()) return true;
  editor_.setText("");
  setNeedsDisplay();
  sendActionsForControlEvents(ControlEventEditingChanged);
  NotificationCenter::defaultCenter().post(kTextFieldTextDidChangeNotification, this);
  return true;
}

// Paints in layers: selection, then text or placeholder, then caret. The selection must come first
// or it would cover the glyphs.
void TextField::draw(GraphicsContext& g, const Rect& /*dirty*/) {
  const bool editing = isEditing();
  const Rect r = editing ? editingRectForBounds(bounds()) : textRectForBounds(bounds());
  TextStyle style;
  style.font = font_;
  style.alignment = alignment_;
  style.lineBreakMode = LineBreakMode::Clip;
  const Utf16Range selected = selectedRange();
  if (editing && selected.length > 0) {
    if (secure_) {
      // The masked string has one unit per code point, so offsets into the real text must be
      // converted: offset 3 in "a😀b" is offset 2 among the bullets.
      drawSelection(g, r, maskedText(text()), maskedOffset(text(), selected.location),
                    maskedOffset(text(), selected.end()), font_, alignment_);
    } else {
      drawSelection(g, r, text(), selected.location, selected.end(), font_, alignment_);
    }
  }
  // The placeholder depends on the text alone, so it stays visible beside the caret until
  // something is typed.
  if (text().empty()) {
    style.color = placeholderColor_;
    if (!placeholder_.empty()) g.drawText(placeholder_, r, style);
  } else {
    style.color = textColor_;
    g.drawText(secure_ ? maskedText(text()) : text(), r, style);
  }
  if (!editing || selected.length > 0) return;  // a selection shows instead of the caret
  if (secure_) {
    drawCaret(g, r, maskedText(text()), maskedOffset(text(), selectedRange().location), font_, alignment_);
  } else {
    drawCaret(g, r, text(), selectedRange().location, font_, alignment_);
  }
}

}  // namespace platform::ui
