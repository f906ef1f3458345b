/*
 * Tests PatternTextFormatter, which fits typed text to a regular expression, and NoPasteTextField,
 * which applies it while the user types. The formatter returns the text with separators put in, or
 * nothing when the text cannot be the start of a match. The field takes each keystroke first and
 * fits the text on the next turn of the loop, falling back to the last accepted text on a refusal.
 * Field tests therefore run the loop before they read the final text.
 */
#include <gtest/gtest.h>

#include "platform/ui/Control.h"
#include "screens/NoPasteTextField.h"
#include "screens/PatternTextFormatter.h"
#include "screens/ScreensTestEnvironment.h"

namespace ui = platform::ui;

namespace {

// Six groups of four digits with a space between them: 24 digits and 5 spaces, 29 characters when
// complete.
constexpr char kCardPattern[] = R"(^(\d{4} ){5}\d{4}$)";

struct FormatCase {
  const char* pattern;
  const char* typed;
  // No value means the text is refused, which differs from an accepted empty string.
  std::optional<std::string> expected;
};

TEST(PatternTextFormatter, FitsTypedTextPutsInSeparatorsAndRefusesWhatCannotFit) {
  const FormatCase cases[] = {
      {kCardPattern, "", ""},
      {kCardPattern, "1234", "1234"},
      {kCardPattern, "12345", "1234 5"},  // the separator is put in
      {kCardPattern, "1234 5", "1234 5"},
      {kCardPattern, "123 4", std::nullopt},  // a separator where a digit belongs
      {kCardPattern, "1234a", std::nullopt},
      {kCardPattern, "123412341234123412341234", "1234 1234 1234 1234 1234 1234"},
      {kCardPattern, "1234123412341234123412345", std::nullopt},  // one digit too many
      {R"(\d+(\.\d{0,2})?)", "12.34", "12.34"},
      {R"(\d+(\.\d{0,2})?)", "12.345", std::nullopt},
      {R"(\d+(\.\d{0,2})?)", ".5", std::nullopt},
      {"[A-F0-9]{2}(:[A-F0-9]{2})*", "AABB0", "AA:BB:0"},
      {"[^ ]*", "a b", std::nullopt},
      {"[^ ]*", "ab", "ab"},
      {"(?:ab|cd)+", "abcdab", "abcdab"},
      {"(?:ab|cd)+", "abce", std::nullopt},
      {"[一-龥]{1,3}", "房间号", "房间号"},
      {"[一-龥]{1,3}", "房间号码", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " <- " + c.typed);
    const auto formatter = PatternTextFormatter::make(c.pattern);
    ASSERT_TRUE(formatter);
    EXPECT_EQ(formatter->pattern(), c.pattern);
    EXPECT_EQ(formatter->format(c.typed), c.expected);
  }
}

TEST(PatternTextFormatter, PatternsItCannotReadAreRefused) {
  // Unbalanced brackets, a reversed range, a back reference, a lookahead, a star with nothing to
  // repeat and a trailing backslash all give no formatter. So do huge repeats, also when nested:
  // 1000 times 1000 would be a million copies.
  for (const char* pattern :
       {"(a", "a)", "[a-", "a{3,1}", R"((a)\1)", "(?=a)", "*a", R"(a\)", "a{99999}", "(a{1000}){1000}"}) {
    SCOPED_TRACE(pattern);
    EXPECT_FALSE(PatternTextFormatter::make(pattern));
  }
}

struct FieldFixture : ::testing::Test {
  ScreensTestEnvironment env;
  std::shared_ptr<NoPasteTextField> field = std::make_shared<NoPasteTextField>(ui::Rect{10, 100, 300, 40});
  int valueChanges = 0;
  void SetUp() override {
    env.window->addSubview(field);
    field->addAction(
        "count", [this](ui::Control&) { ++valueChanges; }, ui::ControlEventValueChanged);
    ASSERT_TRUE(field->becomeFirstResponder());
  }
  // One keystroke, as the user types it, and the turns after it.
  void type(const std::string& text) {
    field->insertText(text);
    // The fitting waits for a later turn; without this the test would read the raw text.
    env.loop.runUntilIdle();
  }
};

TEST_F(FieldFixture, WithAPatternTheTextIsFittedOnTheTurnAfterTheChange) {
  field->setPattern(std::string(kCardPattern));
  EXPECT_EQ(field->pattern(), kCardPattern);
  // Four digits already fit the pattern as typed, so the field rewrites nothing and sends no
  // event.
  for (const char* digit : {"1", "2", "3", "4"}) type(digit);
  EXPECT_EQ(field->text(), "1234");
  EXPECT_EQ(valueChanges, 0);  // nothing to change yet

  // Calls insertText directly instead of type(), to see the text between the keystroke and the
  // fitting.
  field->insertText("5");
  EXPECT_EQ(field->text(), "12345");  // the field finishes its own change first
  env.loop.runUntilIdle();
  EXPECT_EQ(field->text(), "1234 5");
  EXPECT_EQ(field->lastAcceptedValue(), "1234 5");
  EXPECT_EQ(valueChanges, 1);

  type("x");  // cannot fit: the last accepted text comes back
  EXPECT_EQ(field->text(), "1234 5");
  // Putting the old text back is also a change made by the field, so it counts as an event.
  EXPECT_EQ(valueChanges, 2);
}

TEST_F(FieldFixture, AFirstKeystrokeThatCannotFitEmptiesTheField) {
  field->setPattern(std::string(kCardPattern));
  type("a");
  // Nothing has been accepted yet, so the fallback is an empty text.
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(valueChanges, 1);
}

TEST_F(FieldFixture, AnEmptyPatternIsFreeInput) {
  field->setPattern(std::string(kCardPattern));
  // Setting an empty pattern after a real one removes it, so pattern() has no value and typed text
  // stays as it is.
  field->setPattern(std::string());
  EXPECT_FALSE(field->pattern());
  type("abc 12");
  EXPECT_EQ(field->text(), "abc 12");
  EXPECT_EQ(valueChanges, 0);
}

TEST_F(FieldFixture, TheTextIsInsetEightPointsAtTheSides) {
  const ui::Rect bounds{0, 0, 300, 40};
  // 8 pt off each side: x becomes 8 and the width 300 - 16 = 284, while the height is kept.
  EXPECT_EQ(field->textRectForBounds(bounds), (ui::Rect{8, 0, 284, 40}));
  EXPECT_EQ(field->editingRectForBounds(bounds), (ui::Rect{8, 0, 284, 40}));
}

}  // namespace
