/*
 * Carries out typing, deletion, caret moves, cuts and pointer selection on an EditableText and
 * tells the client about the results. Text changes go through replace(), where the client can
 * refuse them; caret moves and selections made by command or pointer skip that question and end in
 * selectionDidChange().
 */
#include "platform/ui/TextEditing.h"

#include "platform/ui/Touch.h"

namespace platform::ui {

void TextEditing::beginEditing() {
  editing_ = true;
  editable_.setSelection({utf16Length(text()), 0});
}

bool TextEditing::replace(Utf16Range range, std::string_view replacement) {
  // A replacement that replaced() turns down ends here, before the client is asked.
  if (!editable_.replaced(range, replacement)) return false;
  if (!client_.shouldReplaceText(range, replacement)) return false;
  if (!editable_.replace(range, replacement)) return false;  // the client may have changed the text
  client_.didReplaceText();
  return true;
}

void TextEditing::insert(std::string_view utf8) {
  // Empty input is dropped, so it cannot delete the text in the insertion range.
  if (!utf8.empty()) replace(editable_.rangeForInsert(), utf8);
}

void TextEditing::deleteBackward() {
  if (auto range = editable_.rangeForDeleteBackward()) replace(*range, "");
}

void TextEditing::deleteForward() {
  if (auto range = editable_.rangeForDeleteForward()) replace(*range, "");
}

void TextEditing::moveCaret(CaretMove move, bool extendSelection) {
  // Indexed by the number of the CaretMove value, so the two orders must match.
  static constexpr EditableText::Move kMoves[] = {EditableText::Move::kLeft, EditableText::Move::kRight,
                                                  EditableText::Move::kLineStart, EditableText::Move::kLineEnd};
  editable_.move(kMoves[static_cast<int>(move)], extendSelection);
  client_.selectionDidChange();
}

void TextEditing::selectAll() {
  editable_.selectAll();
  client_.selectionDidChange();
}

std::optional<std::string> TextEditing::copy() const {
  if (selection().length == 0) return std::nullopt;
  return editable_.selectedText();
}

std::optional<std::string> TextEditing::cut() {
  auto text = copy();
  // The text was copied before the removal; if the client refuses that, the cut yields nothing and
  // the text stays.
  if (!text || !replace(selection(), "")) return std::nullopt;
  return text;
}

void TextEditing::placeCaret(const Touch& touch) {
  const Point p = client_.locationOf(touch);
  const std::size_t at = client_.offsetAt(p);
  switch (touch.tapCount()) {
    case 1:
      editable_.moveTo(at, (touch.modifiers() & kTouchModifierShift) != 0);
      break;
    case 2:
      if (client_.hidesWords()) {
        editable_.selectAll();
      } else {
        // The word of the character under the pointer: the one before the nearest boundary when
        // the pointer lies left of it.
        editable_.setSelection(editable_.wordAt(client_.caretIsRightOf(p, at) ? at - 1 : at));
      }
      break;
    default:
      if (client_.isSingleLine()) {
        editable_.selectAll();
      } else {
        editable_.setSelection(editable_.lineAt(at));
      }
      break;
  }
  client_.selectionDidChange();
}

void TextEditing::touchBegan(const Touch& touch) {
  // A click that arrives before editing places the caret on its lift, if editing has begun by
  // then; until that lift the caret stays where beginEditing() put it, at the end.
  clickStartsEditing_ = !editing_;
  if (editing_) placeCaret(touch);
}

void TextEditing::touchMoved(const Touch& touch) {
  // Without the tap count test, a drag after a double click would change the word selection just
  // made.
  if (!editing_ || clickStartsEditing_ || touch.tapCount() != 1) return;
  editable_.moveTo(client_.offsetAt(client_.locationOf(touch)), true);
  client_.selectionDidChange();
}

void TextEditing::touchEnded(const Touch& touch) {
  if (clickStartsEditing_ && editing_) placeCaret(touch);
  clickStartsEditing_ = false;
}

}  // namespace platform::ui
