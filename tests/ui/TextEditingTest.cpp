// Text fields and text views edited with a mouse and a keyboard, as desktop fields are: caret
// keys with and without Shift, clicks, double and triple clicks, drags, copy, cut, paste and
// Delete, and the selection drawn behind the text. Widths come from the scripted measurer: an
// ASCII character is half the point size wide (10 pt at 20 pt).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "UiTestEnvironment.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/KeyInput.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/TouchSimulator.h"

namespace ui = platform::ui;
using ui::CaretMove;
using ui::Rect;
using ui::Utf16Range;

namespace {

struct Key {
  CaretMove move;
  bool shift;
};
constexpr Key kLeft{CaretMove::kLeft, false};
constexpr Key kRight{CaretMove::kRight, false};
constexpr Key kHome{CaretMove::kLineStart, false};
constexpr Key kEnd{CaretMove::kLineEnd, false};
constexpr Key kShiftLeft{CaretMove::kLeft, true};
constexpr Key kShiftRight{CaretMove::kRight, true};
constexpr Key kShiftHome{CaretMove::kLineStart, true};
constexpr Key kShiftEnd{CaretMove::kLineEnd, true};

struct EditingFixture : ::testing::Test {
  UiTestEnvironment env;
  ui::ScopedTextMeasurer measurer{std::make_shared<ui::ScriptedTextMeasurer>()};
  // Text from x = 10 in the window: 10 pt per ASCII character.
  std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>(Rect{10, 100, 300, 40});

  EditingFixture() {
    field->setFont(ui::Font::systemFont(20));
    env.window->addSubview(field);
  }
  void typeInto(ui::KeyInput& input, const std::vector<Key>& keys) {
    for (const Key& k : keys) input.moveCaret(k.move, k.shift);
  }
  // A click at the text's x (field coordinates), the middle of its height.
  ui::Point at(double x) const { return {10 + x, 120}; }
};

}  // namespace

TEST_F(EditingFixture, CaretKeysMoveOverWholeCharactersAndShiftSelectsFromTheAnchor) {
  struct Case {
    const char* name;
    std::string text;
    Utf16Range start;
    std::vector<Key> keys;
    Utf16Range expected;
  };
  const std::vector<Case> cases = {
      {"left", "abc", {3, 0}, {kLeft}, {2, 0}},
      {"left stops at the start", "abc", {1, 0}, {kLeft, kLeft, kLeft}, {0, 0}},
      {"right stops at the end", "abc", {2, 0}, {kRight, kRight}, {3, 0}},
      {"home and end", "abc", {1, 0}, {kHome}, {0, 0}},
      {"end", "abc", {1, 0}, {kEnd}, {3, 0}},
      {"shift left selects", "abcd", {4, 0}, {kShiftLeft, kShiftLeft}, {2, 2}},
      {"shift right past the anchor shrinks", "abcd", {2, 0}, {kShiftLeft, kShiftRight, kShiftRight}, {2, 1}},
      {"shift home from the caret", "abcd", {3, 0}, {kShiftHome}, {0, 3}},
      {"shift end from the caret", "abcd", {1, 0}, {kShiftEnd}, {1, 3}},
      {"left collapses a selection to its start", "abcd", {1, 2}, {kLeft}, {1, 0}},
      {"right collapses a selection to its end", "abcd", {1, 2}, {kRight}, {3, 0}},
      {"a character with a skin tone is one step", "a👍🏽b", {5, 0}, {kLeft}, {1, 0}},
      {"a surrogate pair is one step", "a😀b", {1, 0}, {kRight}, {3, 0}},
      {"a combining accent goes with its letter", "ae\xCC\x81x", {1, 0}, {kShiftRight}, {1, 2}},
  };
  ASSERT_TRUE(field->becomeFirstResponder());
  for (const auto& c : cases) {
    field->setText(c.text);
    field->setSelectedRange(c.start);
    typeInto(*field, c.keys);
    EXPECT_EQ(field->selectedRange(), c.expected) << c.name;
  }
}

TEST_F(EditingFixture, HomeAndEndInATextViewKeepToTheLineOfTheCaret) {
  auto view = std::make_shared<ui::TextView>(Rect{0, 200, 300, 200});
  env.window->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  view->setText("first\nsecond\nthird");
  view->setSelectedRange({8, 0});  // in "second"
  typeInto(*view, {kHome});
  EXPECT_EQ(view->selectedRange(), (Utf16Range{6, 0}));
  typeInto(*view, {kShiftEnd});
  EXPECT_EQ(view->selectedRange(), (Utf16Range{6, 6}));
}

TEST_F(EditingFixture, TypingAndDeleteReplaceTheSelectionAndDeleteTakesTheNextCharacter) {
  ASSERT_TRUE(field->becomeFirstResponder());
  field->setText("hello world");
  field->setSelectedRange({0, 5});
  field->insertText("bye");
  EXPECT_EQ(field->text(), "bye world");
  EXPECT_EQ(field->selectedRange(), (Utf16Range{3, 0}));
  field->deleteForward();
  EXPECT_EQ(field->text(), "byeworld");
  field->setSelectedRange({3, 5});
  field->deleteForward();
  EXPECT_EQ(field->text(), "bye");
  field->deleteForward();  // at the end: nothing
  EXPECT_EQ(field->text(), "bye");
  field->setText("a😀b");
  field->setSelectedRange({1, 0});
  field->deleteForward();
  EXPECT_EQ(field->text(), "ab");
}

TEST_F(EditingFixture, ClicksPlaceTheCaretAndSelectAWordOrTheLine) {
  field->setText("hello world");
  // The first click starts editing and puts the caret where it was, not at the end.
  ui::TouchSimulator::tap(at(32));
  ASSERT_TRUE(field->isEditing());
  EXPECT_EQ(field->selectedRange(), (Utf16Range{3, 0}));
  env.loop.advance(std::chrono::seconds(1));
  // Shift-click extends from there.
  auto& touches = ui::TouchInput::shared();
  const auto id = touches.touchDown(at(88), nullptr, ui::kTouchModifierShift);
  touches.touchUp(id, at(88));
  EXPECT_EQ(field->selectedRange(), (Utf16Range{3, 6}));
  env.loop.advance(std::chrono::seconds(1));
  ui::TouchSimulator::tap(at(72), 2);
  EXPECT_EQ(field->selectedRange(), (Utf16Range{6, 5})) << "the word under the pointer";
  env.loop.advance(std::chrono::seconds(1));
  ui::TouchSimulator::tap(at(52), 2);
  EXPECT_EQ(field->selectedRange(), (Utf16Range{5, 1})) << "the space between the words";
  env.loop.advance(std::chrono::seconds(1));
  ui::TouchSimulator::tap(at(12), 3);
  EXPECT_EQ(field->selectedRange(), (Utf16Range{0, 11})) << "the whole line";
  env.loop.advance(std::chrono::seconds(1));
  // A drag selects from the press to the pointer.
  ui::TouchSimulator::pan({at(20), at(50), at(70)}, std::chrono::milliseconds(200));
  EXPECT_EQ(field->selectedRange(), (Utf16Range{2, 5}));
}

TEST_F(EditingFixture, ClicksInATextViewFindTheLineUnderThePointer) {
  auto view = std::make_shared<ui::TextView>(Rect{0, 200, 300, 200});
  view->setFont(ui::Font::systemFont(20));
  view->setTextContainerInset({0, 0, 0, 0});
  env.window->addSubview(view);
  view->setText("first line\nsecond");
  // Lines are 24 pt high: the second line's third character.
  ui::TouchSimulator::tap({21, 200 + 30});
  ASSERT_TRUE(view->isEditing());
  EXPECT_EQ(view->selectedRange(), (Utf16Range{13, 0}));
  env.loop.advance(std::chrono::seconds(1));
  ui::TouchSimulator::tap({12, 210}, 3);
  EXPECT_EQ(view->selectedRange(), (Utf16Range{0, 10})) << "the line under the pointer, without its break";
  env.loop.advance(std::chrono::seconds(1));
  ui::TouchSimulator::tap({65, 210}, 2);
  EXPECT_EQ(view->selectedRange(), (Utf16Range{6, 4}));
}

TEST_F(EditingFixture, CopyCutAndPasteMoveTheSelectionAndASecureFieldGivesNothing) {
  struct Case {
    bool secure;
    std::optional<std::string> copied;
    std::string afterCut;
  };
  for (const Case& c : {Case{false, "lo wo", "helrld"}, Case{true, std::nullopt, "hello world"}}) {
    field->setSecureTextEntry(c.secure);
    ASSERT_TRUE(field->becomeFirstResponder());
    field->setText("hello world");
    field->setSelectedRange({3, 5});
    EXPECT_EQ(field->copySelection(), c.copied) << c.secure;
    EXPECT_EQ(field->cutSelection(), c.copied) << c.secure;
    EXPECT_EQ(field->text(), c.afterCut) << c.secure;
  }
  field->setSecureTextEntry(false);
  field->setText("hello world");
  field->setSelectedRange({0, 0});
  EXPECT_EQ(field->copySelection(), std::nullopt) << "nothing selected";
  field->selectAll();
  EXPECT_EQ(field->copySelection(), "hello world");
  // A paste replaces the selection; a line break in a one-line field becomes a space.
  field->setSelectedRange({0, 5});
  field->paste("bye\ncruel");
  EXPECT_EQ(field->text(), "bye cruel world");
  // A text view keeps the lines.
  auto view = std::make_shared<ui::TextView>(Rect{0, 200, 300, 200});
  env.window->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  view->paste("one\ntwo");
  view->selectAll();
  EXPECT_EQ(view->copySelection(), "one\ntwo");
  EXPECT_EQ(view->cutSelection(), "one\ntwo");
  EXPECT_EQ(view->text(), "");
}

TEST_F(EditingFixture, ThePasteOfANumberPadFieldKeepsOnlyItsKeys) {
  field->setKeyboardType(ui::KeyboardType::NumberPad);
  ASSERT_TRUE(field->becomeFirstResponder());
  field->paste("tel: 138-0000");
  EXPECT_EQ(field->text(), "1380000");
}

TEST_F(EditingFixture, TheSelectionIsDrawnBehindTheTextInsteadOfTheCaret) {
  const ui::Color white = ui::Color::white();
  env.window->setBackgroundColor(white);
  field->setText("hello world");
  ASSERT_TRUE(field->becomeFirstResponder());
  field->setSelectedRange({6, 5});
  auto picture = ui::renderView(*env.window, 1);
  ASSERT_TRUE(picture);
  // Between the glyphs' strokes, at the selection's top edge, and just before it.
  const ui::Color inside = picture->pixelAt(10 + 61, 100 + 9);
  const ui::Color outside = picture->pixelAt(10 + 45, 100 + 9);
  EXPECT_LT(inside.r, 0.9) << "the selection's blue";
  EXPECT_GT(inside.b, 0.9);
  EXPECT_GT(outside.r, 0.95) << "no highlight before the selection";
  // Without a selection the caret shows where it is.
  field->setSelectedRange({6, 0});
  picture = ui::renderView(*env.window, 1);
  EXPECT_GT(picture->pixelAt(10 + 65, 100 + 9).r, 0.9) << "nothing selected any more";
}
