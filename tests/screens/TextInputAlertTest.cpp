/*
 * Exercises the alert of type 2, the one that shows a text field: the order of its callbacks, the
 * place of the field in the card and the field's behaviour during editing. The recording delegate
 * turns each callback into a string, so one vector shows order, button index and typed text
 * together. A scripted text measurer fixes the line heights, which lets the layout be checked by
 * plain sums.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TouchSimulator.h"
#include "screens/CommandAlertView.h"
#include "screens/NoPasteTextField.h"
#include "screens/ScreensTestEnvironment.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

// Records the callbacks, reading the typed text inside clicked.
struct PasswordDelegate : CommandAlertViewDelegate {
  std::vector<std::string> calls;
  // The callback names differ little: this one reports the click, the next that the dismissal is
  // about to start, the last that it is over. Reading the text here shows that the field still
  // holds it at the click.
  void commandAlert(CommandAlertView& alert, int64_t index) override {
    calls.push_back("clicked " + std::to_string(index) + " text=" + alert.stringOfTextFieldText());
  }
  void commandAlertView(CommandAlertView& /*alert*/, int64_t index) override {
    calls.push_back("willDismiss " + std::to_string(index));
  }
  void commandAlertDidDismissWithAlert(CommandAlertView& /*alert*/) override { calls.emplace_back("didDismiss"); }
};

struct TextInputAlertFixture : ::testing::Test {
  ScreensTestEnvironment env;
  std::shared_ptr<PasswordDelegate> delegate = std::make_shared<PasswordDelegate>();
  // Predictable heights: lines 1.2 em.
  ui::ScopedTextMeasurer measurer{std::make_shared<ui::ScriptedTextMeasurer>()};
};

TEST_F(TextInputAlertFixture, TheRightButtonHandsOverTheTypedTextInsideClickedAndDismissesAfterTheHide) {
  const auto alert = CommandAlertView::create("请输入房间密码", std::nullopt, delegate, 2);
  ASSERT_TRUE(alert);
  alert->show();
  // Gives the alert time to finish appearing before the field is touched.
  env.loop.advance(seconds(0.6));
  const auto field = alert->textField();
  ASSERT_TRUE(field);
  ASSERT_TRUE(ui::TouchSimulator::tapView(field));
  // Editing begins shortly after the tap rather than within it.
  env.loop.advance(seconds(0.06));
  ASSERT_TRUE(field->isEditing());
  field->insertText("8888");
  env.loop.runUntilIdle();

  alert->rightButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // The dismissal is announced before the click is reported, so a delegate must not rely on the
  // opposite order.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willDismiss 1", "clicked 1 text=8888"}));
  // The two advances bracket the hide: at 0.099 s nothing has been reported yet, at 0.101 s
  // didDismiss has come and the alert has left its superview.
  env.loop.advance(seconds(0.099));
  EXPECT_EQ(delegate->calls.size(), 2u);
  env.loop.advance(seconds(0.002));
  EXPECT_EQ(delegate->calls.back(), "didDismiss");
  EXPECT_FALSE(alert->superview());
}

TEST_F(TextInputAlertFixture, TheFieldStandsBelowTheTitleAndPushesTheButtonsDown) {
  // Title alone, regular 15 pt: one line 18 tall at y 22.
  const auto alert = CommandAlertView::create("T", std::nullopt, delegate, 2);
  ASSERT_TRUE(alert);
  const auto field = alert->textField();
  EXPECT_FALSE(field->isHidden());
  // The title starts at 22 and is 15 * 1.2 = 18 tall; a gap of 10 puts the field at 50.
  const double fieldTop = 22 + 18 + 10;
  EXPECT_NEAR(field->frame().y(), fieldTop, 1e-4);
  // The gap from the field to the buttons is 12. Below, 40 is the height of a button.
  const double buttonsTop = fieldTop + field->frame().height() + 12;
  EXPECT_NEAR(alert->leftButton()->frame().y(), buttonsTop, 1e-4);
  EXPECT_NEAR(alert->rightButton()->frame().y(), buttonsTop, 1e-4);
  // The card goes on below the buttons by the layout's 15 pt margin.
  EXPECT_NEAR(alert->contentView()->bounds().height(), buttonsTop + 40 + 15, 1e-4);
  // Two buttons are used by this type, left and right; the middle one stays hidden.
  EXPECT_FALSE(alert->leftButton()->isHidden());
  EXPECT_TRUE(alert->middleButton()->isHidden());

  // Other types keep the field hidden.
  EXPECT_TRUE(CommandAlertView::create("T", std::nullopt, delegate, 0)->textField()->isHidden());
  EXPECT_TRUE(CommandAlertView::create("T", std::nullopt, delegate, 1)->textField()->isHidden());
}

TEST_F(TextInputAlertFixture, EditingGivesTheFieldItsFocusBorderAndNoEditMenuEverShows) {
  const auto alert = CommandAlertView::create("请输入房间密码", std::nullopt, delegate, 2);
  alert->show();
  const auto field = alert->textField();
  EXPECT_EQ(field->borderWidth(), 1);  // the layout's plain border
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(field->borderWidth(), 2);
  EXPECT_EQ(field->borderColor(), ui::Color::rgb255(39, 200, 146));

  field->insertText("1234");
  // The menu is shared by the whole process, so it is reset to keep an earlier one from being
  // mistaken for this field's.
  ui::EditMenu::shared().reset();
  // A null target converts to window coordinates, in which the simulated press is given.
  const ui::Point middle = field->convertPointTo(field->bounds().center(), nullptr);
  ui::TouchSimulator::press(middle, seconds(1.0));
  env.loop.advance(seconds(0.2));
  EXPECT_FALSE(ui::EditMenu::shared().isMenuVisible());
  // Asked directly as well, so the refusal does not depend on how the menu would be opened. The
  // field holds text, so copying and selecting would have something to work on.
  for (auto action : {ui::EditAction::Paste, ui::EditAction::Copy, ui::EditAction::Select}) {
    EXPECT_FALSE(field->canPerformAction(action, nullptr));
  }
}

}  // namespace
