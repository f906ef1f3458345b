/*
 * Drives text fields, text views and a growing text view by key calls and simulated touches, and
 * checks the resulting text, UTF-16 ranges, focus, keyboard frames and notifications. TextFixture
 * puts one field with a recording delegate into a window; a test sets the delegate's answers, acts
 * on the field, then reads the delegate's log, a Counter or a KeyboardLog. Focus, the keyboard,
 * the edit menu and the notification centre are shared objects, so a test has to start observing
 * before the step whose posts it wants. Animations and the keyboard's later steps happen only when
 * env.loop.advance moves the time on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "UiTestEnvironment.h"
#include "platform/NotificationCenter.h"
#include "platform/graphics/Utf8Text.h"
#include "platform/ui/Animation.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/EditableText.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/GrowingTextView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextInputNotifications.h"
#include "platform/ui/TextView.h"
#include "platform/ui/TouchSimulator.h"

namespace ui = platform::ui;
using namespace std::chrono_literals;
using platform::NotificationCenter;
using ui::Rect;
using ui::TextField;
using ui::Utf16Range;

namespace {

// The chat input's length rule: an ideograph (U+4E00…U+9FA5) counts 1, any other UTF-16 unit
// 0.5; an edit is allowed when the text before the range plus the replacement stay ≤ 140.
double displayLength(std::string_view utf8) {
  // The sum is kept in halves and halved at the end: an ideograph adds 2, an ASCII letter 1 and an
  // emoji outside the basic plane 2, so "中a" gives 3 halves, or 1.5. Multiples of 0.5 are exact in
  // a double, so tests may compare with ==.
  double units = 0;
  for (char32_t c : ui::decodeUtf8(utf8)) units += (c > 0xFFFF ? 2 : 1) + (c >= 0x4E00 && c <= 0x9FA5 ? 1 : 0);
  return units * 0.5;
}

// Answers the field's questions from plain flags and records what it is told. The flags start out
// permissive, so a test changes only the answer it is about.
struct FieldDelegate : ui::TextFieldDelegate {
  std::vector<std::string> log;
  bool allowBegin = true;
  bool allowEnd = true;
  bool allowClear = true;
  bool lengthRule = false;
  // Filled before the length rule is applied, so refused edits are recorded as well as accepted
  // ones.
  std::vector<std::pair<Utf16Range, std::string>> asked;

  bool textFieldShouldBeginEditing(TextField&) override { return allowBegin; }
  void textFieldDidBeginEditing(TextField&) override { log.push_back("didBegin"); }
  bool textFieldShouldEndEditing(TextField&) override { return allowEnd; }
  void textFieldDidEndEditing(TextField&) override { log.push_back("didEnd"); }
  bool textFieldShouldChangeCharactersInRange(TextField& f, Utf16Range range, std::string_view replacement) override {
    asked.emplace_back(range, std::string(replacement));
    if (!lengthRule) return true;
    // The range counts UTF-16 units, so the prefix is cut in units too and not in bytes. Text
    // after the range is left out of the sum: an insertion in the middle is judged by what stands
    // before it.
    return displayLength(ui::utf16Prefix(f.text(), range.location)) + displayLength(replacement) <= 140;
  }
  bool textFieldShouldClear(TextField&) override { return allowClear; }
  bool textFieldShouldReturn(TextField&) override {
    log.push_back("return");
    return true;
  }
};

// A null filter counts posts from any sender; otherwise only those of the given object. Senders
// are kept as bare addresses, for comparison only.
struct Counter {
  int count = 0;
  std::vector<const void*> senders;
  platform::ObserverToken token;
  explicit Counter(const char* name, const void* filter = nullptr) {
    token = NotificationCenter::defaultCenter().observe(name, filter, [this](const platform::Notification& n) {
      ++count;
      senders.push_back(n.sender);
    });
  }
};

// The fixture keeps its own pointer to the delegate, so a test can change the answers and read the
// log while the field is using it.
struct TextFixture : ::testing::Test {
  UiTestEnvironment env;
  std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect{10, 100, 200, 32});
  std::shared_ptr<FieldDelegate> delegate = std::make_shared<FieldDelegate>();
  TextFixture() {
    field->setDelegate(delegate);
    env.window->addSubview(field);
  }
};

TEST_F(TextFixture, TypingWithALengthRuleKeepsWhatFitsAndPostsEachAcceptedChangeOnce) {
  delegate->lengthRule = true;
  // 139 ideographs have length 139 and leave room for exactly one more.
  std::string start;
  for (int i = 0; i < 139; ++i) start += "中";
  field->setText(start);
  Counter changes(ui::kTextFieldTextDidChangeNotification);
  int editingChanged = 0;
  field->addAction(
      "count", [&](ui::Control&) { ++editingChanged; }, ui::ControlEventEditingChanged);
  ASSERT_TRUE(field->becomeFirstResponder());

  // The sums are 139 + 1 = 140, which is allowed, then 140 + 0.5 and 140 + 1, which are not.
  for (const char* key : {"好", "a", "吗"}) field->insertText(key);  // only the first fits
  EXPECT_EQ(field->text(), start + "好");
  EXPECT_EQ(changes.count, 1);
  EXPECT_EQ(editingChanged, 1);
  EXPECT_EQ(changes.senders, std::vector<const void*>{field.get()});
  // What the delegate was asked: UTF-16 ranges at the caret.
  ASSERT_EQ(delegate->asked.size(), 3u);
  EXPECT_EQ(delegate->asked[0].first, (Utf16Range{139, 0}));
  // The accepted ideograph moved the caret on by one unit, so the next key is asked about at 140.
  EXPECT_EQ(delegate->asked[1].first, (Utf16Range{140, 0}));
  // A text pasted as one piece that does not fit is refused whole.
  field->deleteBackward();
  // From 139 this would reach 141. Its first character alone would fit, but the delegate is asked
  // once for the whole piece, so nothing is inserted.
  field->insertText("好吗");
  EXPECT_EQ(displayLength(field->text()), 139);
  EXPECT_EQ(changes.count, 2);  // the deletion only
  // Text set in code posts nothing.
  field->setText("x");
  EXPECT_EQ(changes.count, 2);
}

TEST_F(TextFixture, BackspaceRemovesWholeCharactersAndReportsTheirUtf16Range) {
  struct Case {
    std::string text;
    std::string after;
    Utf16Range range;
  };
  // Each range starts at 1, after the "a", and its length is the UTF-16 size of one visible
  // character. The thumb and its skin tone are two surrogate pairs, 4 units; the family is three
  // pairs and two joiners, 3 x 2 + 2 = 8.
  const Case cases[] = {
      {"ab", "a", {1, 1}},
      {"a中", "a", {1, 1}},
      {"a😀", "a", {1, 2}},                   // a surrogate pair
      {"a👍🏽", "a", {1, 4}},            // with a skin tone
      {"ae\xCC\x81", "a", {1, 2}},           // e + combining acute
      {"a👨‍👩‍👧", "a", {1, 8}},  // joined family
      {"", "", {0, 0}},
  };
  field->becomeFirstResponder();
  for (const auto& c : cases) {
    field->setText(c.text);
    // Cleared after the text is set, so the list holds only what the backspace asks. Setting the
    // text leaves the caret at its end, which is why no selection is made here.
    delegate->asked.clear();
    field->deleteBackward();
    EXPECT_EQ(field->text(), c.after) << c.text;
    if (!c.text.empty()) {
      ASSERT_EQ(delegate->asked.size(), 1u) << c.text;
      EXPECT_EQ(delegate->asked[0].first, c.range) << c.text;
    } else {
      // With nothing before the caret there is no edit to approve, so the delegate is not asked at
      // all.
      EXPECT_TRUE(delegate->asked.empty());
    }
  }
}

TEST(EditableText, SelectionAndReplacementStayOnCharacterBoundaries) {
  ui::EditableText t;
  t.setText("a😀b");
  EXPECT_EQ(ui::utf16Length(t.text()), 4u);
  // In units the "a" is at 0, the emoji takes 1 and 2, and the "b" is at 3, so this range covers
  // just the second half of the emoji.
  t.setSelection({2, 1});  // inside the pair: widened to all of it
  EXPECT_EQ(t.selection(), (Utf16Range{1, 2}));
  // A replacement is not widened as a selection is: offset 2 would split the pair and 9 is past
  // the end of 4 units, so both give no result.
  EXPECT_EQ(t.replaced({2, 0}, "x"), std::nullopt);
  EXPECT_EQ(t.replaced({9, 0}, "x"), std::nullopt);
  EXPECT_TRUE(t.replace({1, 2}, "中文"));
  EXPECT_EQ(t.text(), "a中文b");
  // The caret ends up behind the inserted text: start 1 plus 2 units.
  EXPECT_EQ(t.selection(), (Utf16Range{3, 0}));
  // A cut inside a pair falls back to the character before it, so the prefix can be shorter than
  // asked for but is never half a character.
  EXPECT_EQ(ui::utf16Prefix("a😀b", 2), "a");
}

TEST_F(TextFixture, TapBeginsEditingAndEndEditingOnTheWindowEndsIt) {
  Counter began(ui::kTextFieldTextDidBeginEditingNotification);
  Counter ended(ui::kTextFieldTextDidEndEditingNotification);
  ui::TouchSimulator::tapView(field);
  EXPECT_TRUE(field->isFirstResponder());
  EXPECT_TRUE(field->isEditing());
  EXPECT_EQ(ui::Responder::currentFirstResponder(), field.get());
  EXPECT_EQ(began.count, 1);
  // A second field takes the focus: the first ends editing.
  auto other = std::make_shared<TextField>(Rect{10, 200, 200, 32});
  env.window->addSubview(other);
  ui::TouchSimulator::tapView(other);
  EXPECT_FALSE(field->isEditing());
  EXPECT_TRUE(other->isEditing());
  EXPECT_EQ(ended.count, 1);
  // The delegate may keep the focus unless the end is forced.
  other->setDelegate(delegate);
  // From here the delegate refuses to let editing end. The unforced call reports false and changes
  // nothing; the forced one goes through against the same answer.
  delegate->allowEnd = false;
  EXPECT_FALSE(ui::endEditing(*env.window, false));
  EXPECT_TRUE(other->isEditing());
  EXPECT_TRUE(ui::endEditing(*env.window, true));
  EXPECT_FALSE(other->isEditing());
  EXPECT_EQ(ui::Responder::currentFirstResponder(), nullptr);
  // The second field got the delegate after it had begun editing, so it adds a "didEnd" but no
  // "didBegin" of its own.
  EXPECT_EQ(delegate->log, (std::vector<std::string>{"didBegin", "didEnd", "didEnd"}));
}

TEST_F(TextFixture, FieldThatMayNotBeginOrIsDisabledStaysIdle) {
  delegate->allowBegin = false;
  ui::TouchSimulator::tapView(field);
  EXPECT_FALSE(field->isEditing());
  // Permission is given back first, so the refusal below can only be due to the field being
  // disabled.
  delegate->allowBegin = true;
  field->setEnabled(false);
  EXPECT_FALSE(field->becomeFirstResponder());
}

TEST_F(TextFixture, EndEditingOnAViewLeavesFocusOutsideIt) {
  auto panel = std::make_shared<ui::View>(Rect{0, 300, 320, 100});
  env.window->addSubview(panel);
  field->becomeFirstResponder();
  // The call succeeds because nothing inside the panel has the focus; the field lies outside the
  // panel and goes on editing.
  EXPECT_TRUE(ui::endEditing(*panel, false));
  EXPECT_TRUE(field->isEditing());
}

TEST_F(TextFixture, ReturnAndClearAskTheDelegate) {
  field->becomeFirstResponder();
  int exits = 0;
  field->addAction(
      "exit", [&](ui::Control&) { ++exits; }, ui::ControlEventEditingDidEndOnExit);
  field->returnKey();
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(delegate->log.back(), "return");
  field->setText("abc");
  // Made after the text is set, so the count of 1 at the end stands for the accepted clear alone;
  // the refused one posts nothing.
  Counter changes(ui::kTextFieldTextDidChangeNotification);
  delegate->allowClear = false;
  EXPECT_FALSE(field->performClear());
  EXPECT_EQ(field->text(), "abc");
  delegate->allowClear = true;
  EXPECT_TRUE(field->performClear());
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(changes.count, 1);
}

// A field that offers no edit menu and keeps its text 8 pt from the sides.
class NoPasteField : public TextField {
 public:
  using TextField::TextField;
  // Besides answering no to every command, this closes the shared menu, so merely asking the field
  // what it allows hides a menu that is already open.
  bool canPerformAction(ui::EditAction, const void*) const override {
    ui::EditMenu::shared().setMenuVisible(false);
    return false;
  }
  // Moving the left edge by 8 takes 16 off the width to leave 8 on the right as well: a 200 pt
  // field gets text from 8 to 192.
  Rect textRectForBounds(const Rect& b) const override { return {b.x() + 8, b.y(), b.width() - 16, b.height()}; }
  // The same rectangle is used while editing, so the text does not shift when the field gains or
  // loses the focus.
  Rect editingRectForBounds(const Rect& b) const override { return textRectForBounds(b); }
};

TEST_F(TextFixture, LongPressShowsTheCommandsTheFieldAllowsAndASubclassCanHideThem) {
  field->setText("abc");
  field->becomeFirstResponder();
  // y = 116 is the middle of the field, 100 + 32 / 2. With only a caret and no selection, the menu
  // offers neither cut nor copy.
  ui::TouchSimulator::press({50, 116}, 700ms);
  auto& menu = ui::EditMenu::shared();
  EXPECT_TRUE(menu.isMenuVisible());
  EXPECT_EQ(menu.items(),
            (std::vector<ui::EditAction>{ui::EditAction::Paste, ui::EditAction::Select, ui::EditAction::SelectAll}));
  EXPECT_EQ(menu.targetView(), field);

  auto noPaste = std::make_shared<NoPasteField>(Rect{10, 200, 200, 32});
  noPaste->setText("1234");
  env.window->addSubview(noPaste);
  noPaste->becomeFirstResponder();
  EXPECT_FALSE(menu.isMenuVisible());  // the first field's menu went with its editing
  // The menu is opened by hand so that finding it closed after the press shows that the field
  // closed it, not merely that it never appeared.
  menu.setMenuVisible(true);
  ui::TouchSimulator::press({50, 216}, 700ms);
  EXPECT_FALSE(menu.isMenuVisible());
}

// ---- The keyboard stand-in -----------------------------------------------------------------

struct KeyboardLog {
  // Names and changes are appended together, so the same index in both belongs to one
  // notification.
  std::vector<std::string> names;
  std::vector<ui::KeyboardChange> changes;
  std::vector<platform::ObserverToken> tokens;
  KeyboardLog() {
    for (const auto* n :
         {&ui::kKeyboardWillChangeFrameNotification, &ui::kKeyboardWillShowNotification,
          &ui::kKeyboardDidShowNotification, &ui::kKeyboardWillHideNotification, &ui::kKeyboardDidHideNotification}) {
      // Each handler gets its own copy of the name, because it runs long after this loop has
      // ended.
      const std::string name = n->name;
      tokens.push_back(
          NotificationCenter::defaultCenter().observe(*n, nullptr, [this, name](const ui::KeyboardChange& c) {
            names.push_back(name);
            changes.push_back(c);
          }));
    }
  }
};

// A bottom panel that rides on the keyboard, as the chat input does: it moves up by the
// keyboard's height in the keyboard's own time, and back down when it goes.
class RidingPanel {
 public:
  // The rest position is read once, here, so the panel has to be created while the keyboard is
  // down. Every move is computed from it and not from the current frame, so repeated will-show
  // posts do not add up.
  explicit RidingPanel(std::shared_ptr<ui::View> panel) : panel_(std::move(panel)), restY_(panel_->frame().y()) {
    auto& center = NotificationCenter::defaultCenter();
    show_ = center.observe(ui::kKeyboardWillShowNotification, nullptr, [this](const ui::KeyboardChange& c) {
      move(restY_ - c.endFrame.height(), c.animationDuration);
    });
    hide_ = center.observe(ui::kKeyboardWillHideNotification, nullptr,
                           [this](const ui::KeyboardChange& c) { move(restY_, c.animationDuration); });
  }

 private:
  void move(double y, double duration) {
    ui::animate(duration, [&] {
      Rect f = panel_->frame();
      f.origin.y = y;
      panel_->setFrame(f);
    });
  }
  std::shared_ptr<ui::View> panel_;
  double restY_;
  platform::ObserverToken show_, hide_;
};

TEST_F(TextFixture, KeyboardMovesAPanelByItsHeight) {
  auto& keyboard = ui::Keyboard::shared();
  keyboard.setHeight(252);
  keyboard.setAnimationDuration(0.3);
  auto panel = std::make_shared<ui::View>(Rect{0, 568 - 44, 320, 44});
  env.window->addSubview(panel);
  RidingPanel rider(panel);
  KeyboardLog log;

  field->becomeFirstResponder();
  EXPECT_TRUE(keyboard.isVisible());
  EXPECT_EQ(log.names,
            (std::vector<std::string>{"UIKeyboardWillChangeFrameNotification", "UIKeyboardWillShowNotification"}));
  // The keyboard starts at full size just below the 568 pt window and ends with its top at 568 -
  // 252 = 316.
  EXPECT_EQ(log.changes[1].beginFrame, (Rect{0, 568, 320, 252}));
  EXPECT_EQ(log.changes[1].endFrame, (Rect{0, 316, 320, 252}));
  env.loop.advance(150ms);
  // 150 ms is half of the 0.3 s, so the presented frame has to be strictly between the rest
  // position 524 and the goal 272.
  EXPECT_GT(panel->presentedFrame().y(), 568 - 44 - 252);
  EXPECT_LT(panel->presentedFrame().y(), 568 - 44);
  env.loop.advance(150ms);
  EXPECT_EQ(log.names.back(), "UIKeyboardDidShowNotification");
  EXPECT_EQ(panel->presentedFrame().y(), 568 - 44 - 252);

  // A taller keyboard while shown: will-show again with the old and new frames.
  keyboard.setHeight(300);
  // A new height while the keyboard is up is posted at once and begins from the old frame. The new
  // top is 568 - 300 = 268.
  EXPECT_EQ(log.changes.back().beginFrame, (Rect{0, 316, 320, 252}));
  EXPECT_EQ(log.changes.back().endFrame, (Rect{0, 268, 320, 300}));
  env.loop.advance(300ms);
  // 224 is the rest position less the new height alone; the earlier 252 is not taken off again.
  EXPECT_EQ(panel->frame().y(), 568 - 44 - 300);

  field->resignFirstResponder();
  EXPECT_TRUE(keyboard.isVisible());  // decided on the next turn
  env.loop.advance(1ms);
  EXPECT_FALSE(keyboard.isVisible());
  env.loop.advance(300ms);
  EXPECT_EQ(log.names.back(), "UIKeyboardDidHideNotification");
  EXPECT_EQ(panel->frame().y(), 568 - 44);
}

TEST_F(TextFixture, KeyboardStaysUpWhileFocusMovesAndArrivesOnRequestWhenAsked) {
  KeyboardLog log;
  auto other = std::make_shared<TextField>(Rect{10, 200, 200, 32});
  env.window->addSubview(other);
  field->becomeFirstResponder();
  // The keyboard decides about hiding only on the next turn of the loop, and by then the second
  // field has the focus, so it neither goes down nor is announced again.
  other->becomeFirstResponder();
  env.loop.advance(1s);
  EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "UIKeyboardWillHideNotification"), 0);
  EXPECT_EQ(std::count(log.names.begin(), log.names.end(), "UIKeyboardWillShowNotification"), 1);
  ui::endEditing(*env.window, true);
  env.loop.advance(1s);
  ASSERT_FALSE(ui::Keyboard::shared().isVisible());

  // The log is cleared after the hiding has run its full time, so no late hide notification can
  // land in it.
  log.names.clear();
  // In this mode the focus alone does not bring the keyboard; it appears, and is announced, when
  // show() is called.
  ui::Keyboard::shared().setArrival(ui::Keyboard::Arrival::OnRequest);
  field->becomeFirstResponder();
  env.loop.advance(1s);
  EXPECT_TRUE(log.names.empty());
  ui::Keyboard::shared().show();
  EXPECT_EQ(log.names.back(), "UIKeyboardWillShowNotification");
}

TEST_F(TextFixture, KeyboardNotificationsCarryTheToolkitsUserInfoKeys) {
  std::optional<Rect> end;
  std::optional<double> duration;
  // Observes by plain name and reads the values by key, unlike KeyboardLog, which gets a typed
  // change. The results start out empty, so a missing key fails the comparisons below.
  auto token = NotificationCenter::defaultCenter().observe(
      "UIKeyboardWillShowNotification", nullptr, [&](const platform::Notification& n) {
        if (auto r = n.value<Rect>("UIKeyboardFrameEndUserInfoKey")) end = *r;
        if (auto d = n.value<double>("UIKeyboardAnimationDurationUserInfoKey")) duration = *d;
      });
  ui::Keyboard::shared().show();
  EXPECT_EQ(end, (Rect{0, 568 - 216, 320, 216}));
  EXPECT_EQ(duration, 0.25);
}

// ---- Text views --------------------------------------------------------------------------------

struct Growing : ui::GrowingTextViewDelegate {
  std::vector<double> willHeights, didHeights;
  int changes = 0;
  int returns = 0;
  bool handleReturn = true;
  void growingTextViewWillChangeHeight(ui::GrowingTextView&, double h) override { willHeights.push_back(h); }
  void growingTextViewDidChangeHeight(ui::GrowingTextView&, double h) override { didHeights.push_back(h); }
  void growingTextViewDidChange(ui::GrowingTextView&) override { ++changes; }
  bool growingTextViewShouldReturn(ui::GrowingTextView&) override {
    ++returns;
    return handleReturn;
  }
};

TEST(GrowingTextView, GrowsFromOneToTwoLinesThenScrollsToTheEnd) {
  UiTestEnvironment env;
  // Set up before the view, so that even its first height is measured with the scripted widths and
  // not with those of a real font.
  ui::ScopedTextMeasurer measurer(std::make_shared<ui::ScriptedTextMeasurer>());
  auto view = std::make_shared<ui::GrowingTextView>(Rect{6, 41, 191, 32});
  view->setContentInset({0, 5, 0, 5});
  view->setFont(ui::Font::systemFont(13));  // lines of 15.6 pt; 26 ASCII characters (6.5 pt each) per line
  view->setMinNumberOfLines(1);
  view->setMaxNumberOfLines(2);
  auto growing = std::make_shared<Growing>();
  // The delegate is attached after font and line limits are set, so the sizing they cause is not
  // recorded and the lists start empty.
  view->setDelegate(growing);
  env.window->addSubview(view);
  const double one = 15.6 + 16, two = 31.2 + 16;  // lines plus the text container's 8 + 8
  EXPECT_NEAR(view->frame().height(), one, 1e-9);
  ASSERT_TRUE(view->becomeFirstResponder());
  EXPECT_TRUE(view->internalTextView()->isFirstResponder());

  // Keys go to the inner text view, since that is the one that holds the focus.
  ui::KeyInput& keys = *view->internalTextView();
  keys.insertText(std::string(20, 'a'));
  EXPECT_TRUE(growing->willHeights.empty());
  // 30 characters exceed the 26 of one line, so the height goes from 31.6 to 47.2 and is announced
  // once.
  keys.insertText(std::string(10, 'b'));  // wraps onto a second line
  EXPECT_EQ(growing->willHeights.size(), 1u);
  EXPECT_NEAR(growing->willHeights[0], two, 1e-9);
  EXPECT_NEAR(view->frame().height(), two, 1e-9);
  EXPECT_NEAR(view->frame().y(), 41, 1e-9);  // the owner moves it; the view keeps its origin
  keys.insertText(std::string(30, 'c'));     // a third line: no taller, scrolled to the end
  EXPECT_EQ(growing->willHeights.size(), 1u);
  EXPECT_GT(view->internalTextView()->contentOffset().y, 0);
  // The return key is handled by the delegate: no line break.
  keys.returnKey();
  EXPECT_EQ(growing->returns, 1);
  EXPECT_EQ(view->text().find('\n'), std::string::npos);
  // One change for each of the three insertions; the return key that the delegate handled adds
  // none.
  EXPECT_EQ(growing->changes, 3);
  // Back to one line when the text is set short.
  view->setText("hi");
  EXPECT_NEAR(view->frame().height(), one, 1e-9);
  // The growth to two lines and this return to one: text set in code also reports its change of
  // height.
  EXPECT_EQ(growing->didHeights.size(), 2u);
}

TEST(TextView, ReturnTypesALineBreakAndEachEditPostsOnce) {
  UiTestEnvironment env;
  auto view = std::make_shared<ui::TextView>(Rect{0, 0, 200, 100});
  env.window->addSubview(view);
  Counter changes(ui::kTextViewTextDidChangeNotification, view.get());
  ui::TouchSimulator::tapView(view);
  ASSERT_TRUE(view->isEditing());
  EXPECT_EQ(ui::Responder::currentFirstResponder(), static_cast<ui::Responder*>(view.get()));
  // The first responder is known only as a Responder, so the cast finds out whether it takes keys;
  // null would mean that it does not.
  auto* keys = dynamic_cast<ui::KeyInput*>(ui::Responder::currentFirstResponder());
  ASSERT_NE(keys, nullptr);
  keys->insertText("一");
  keys->returnKey();
  keys->insertText("二");
  EXPECT_EQ(view->text(), "一\n二");
  // The line break from the return key is an edit like the two characters, so it is posted too.
  EXPECT_EQ(changes.count, 3);
  EXPECT_TRUE(ui::Keyboard::shared().isVisible());
}

}  // namespace
