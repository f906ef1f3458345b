/*
 * Drives a CommandAlertView through showing, button presses, taps beside the panel and dismissal,
 * and compares its delegate calls, layout and place in the window with fixed values. The fixture
 * gives each test a window with a hand-driven clock, a delegate that turns callbacks into strings,
 * and scripted text widths that make heights computable by hand. Time moves when a test advances
 * env.loop or simulates a touch, so delayed callbacks and animations can be checked just before
 * and just after they are due. Tests that tap the screen first let the show animation finish.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TouchSimulator.h"
#include "screens/CommandAlertView.h"
#include "screens/ScreensTestEnvironment.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

// Each entry holds the callback's name and the alert's state at that moment, so comparing one
// vector checks the order of the calls and whether the alert was still visible or still in the
// window.
struct RecordingAlertDelegate : CommandAlertViewDelegate {
  std::vector<std::string> calls;
  std::function<void(CommandAlertView&)> onClicked;
  void commandAlert(CommandAlertView& alert, int64_t index) override {
    calls.push_back("clicked " + std::to_string(index) + (alert.isVisible() ? " visible" : ""));
    if (onClicked) onClicked(alert);
  }
  // Recorded as "willDismiss": the tests expect it before the click callback, while isVisible() is
  // still true.
  void commandAlertView(CommandAlertView& alert, int64_t index) override {
    calls.push_back("willDismiss " + std::to_string(index) + (alert.isVisible() ? " visible" : ""));
  }
  // The superview is read inside the callback, because by the time a test can look the alert has
  // already left the window.
  void commandAlertDidDismissWithAlert(CommandAlertView& alert) override {
    calls.push_back(std::string("didDismiss") + (alert.superview() ? " in window" : ""));
  }
};

struct AlertFixture : ::testing::Test {
  // Members are built in the order they are declared and destroyed in reverse, so the environment
  // exists before the delegate and the measurer and outlives both.
  ScreensTestEnvironment env;
  std::shared_ptr<RecordingAlertDelegate> delegate = std::make_shared<RecordingAlertDelegate>();
  // Predictable widths: every ASCII character 0.5 em, others 1 em, lines 1.2 em.
  ui::ScopedTextMeasurer measurer{std::make_shared<ui::ScriptedTextMeasurer>()};

  // A title or message of nullopt leaves that part out; type 0 gives the left and right buttons,
  // type 1 the middle one. The check is an EXPECT because gtest's ASSERT macros need a function
  // that returns void, so a failed creation is reported but the test goes on.
  std::shared_ptr<CommandAlertView> make(std::optional<std::string> title, std::optional<std::string> message,
                                         int type) {
    auto alert = CommandAlertView::create(std::move(title), std::move(message), delegate, type);
    EXPECT_TRUE(alert);
    return alert;
  }
};

TEST_F(AlertFixture, TheRightButtonSaysWillDismissThenClickedThenDidDismissAfterTheHide) {
  const auto alert = make("温馨提示", "确定要离开吗", 0);
  alert->show();
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(alert->superview(), env.window);
  // Lets the show animation run out, so the button is at its full size and final place when it is
  // tapped.
  env.loop.advance(seconds(0.6));
  ui::TouchSimulator::tapView(alert->rightButton());  // lifts, then 0.05 s of quiet
  // With the 0.05 s that the tap spends after lifting this makes 0.11 s, just past the 0.1 s
  // between the press and didDismiss.
  env.loop.advance(seconds(0.06));
  // The right button reports index 1. The alert stops being visible between willDismiss and
  // clicked, but stays in the window until didDismiss has been sent.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willDismiss 1 visible", "clicked 1", "didDismiss in window"}));
  EXPECT_FALSE(alert->superview());
  EXPECT_FALSE(alert->isVisible());
}

TEST_F(AlertFixture, DidDismissComesOnePointOneSecondAfterThePress) {
  const auto alert = make("温馨提示", std::nullopt, 1);
  alert->show();
  // Fires the button's action directly instead of through touches, so no clock time passes and the
  // delay can be measured from exactly here.
  alert->middleButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  // The middle button reports index 2. Both calls come during the press itself, before the loop
  // has moved.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"willDismiss 2 visible", "clicked 2"}));
  // At 0.099 s the last call is still missing; 0.002 s more make 0.101 s and it has arrived.
  env.loop.advance(seconds(0.099));
  EXPECT_EQ(delegate->calls.size(), 2u);
  env.loop.advance(seconds(0.002));
  EXPECT_EQ(delegate->calls.back(), "didDismiss in window");
  EXPECT_FALSE(alert->superview());
}

TEST_F(AlertFixture, TypesChooseTheButtonsAndTheirTitles) {
  const auto one = make("提示", std::nullopt, 1);
  EXPECT_TRUE(one->leftButton()->isHidden());
  EXPECT_TRUE(one->rightButton()->isHidden());
  EXPECT_FALSE(one->middleButton()->isHidden());
  EXPECT_EQ(one->middleBtnStr(), "确定");
  // The string of a button that the type does not use stays unset instead of holding a default.
  EXPECT_FALSE(one->leftBtnStr());

  const auto two = make("提示", std::nullopt, 0);
  EXPECT_TRUE(two->middleButton()->isHidden());
  EXPECT_EQ(two->leftButton()->title(ui::ControlStateNormal), "取消");
  EXPECT_EQ(two->rightButton()->title(ui::ControlStateNormal), "确定");
  EXPECT_EQ(two->leftBtnStr(), "取消");
  EXPECT_FALSE(two->middleBtnStr());
}

TEST_F(AlertFixture, ALineBreakTagBecomesALineAndAShortMessageIsCentred) {
  const auto alert = make("提示", "a<br/>b", 0);
  // The tag turns into "\r\n", and a line break and a space are added at the end: a, \r, \n, b, \n
  // and the space make the six characters.
  EXPECT_EQ(alert->messageLabel()->text(), "a\r\nb\n ");  // 6 characters: centred
  EXPECT_EQ(alert->messageLabel()->textAlignment(), ui::TextAlignment::Center);
  // Three lines of 14 pt at 1.2 em: the letter, the letter and the line holding a space.
  EXPECT_NEAR(alert->messageLabel()->frame().height(), 3 * 14 * 1.2, 1e-4);

  // This message has 22 characters, too many to be centred.
  const auto longer = make("提示", "这是一条超过十六个字的很长很长的提示消息内容", 0);
  EXPECT_EQ(longer->messageLabel()->textAlignment(), ui::TextAlignment::Left);  // the layout's
}

TEST_F(AlertFixture, ATitleOfSixteenCharactersIsLeftAligned) {
  // The first title has 15 characters and the second 16, so the pair pins the limit from both
  // sides. The count is in characters, not bytes: 15 of these take 45 bytes in UTF-8.
  EXPECT_EQ(make("一二三四五六七八九十一二三四五", "m", 0)->titleLabel()->textAlignment(), ui::TextAlignment::Center);
  EXPECT_EQ(make("一二三四五六七八九十一二三四五六", "m", 0)->titleLabel()->textAlignment(), ui::TextAlignment::Left);
}

TEST_F(AlertFixture, HeightsStackTheTitleTheMessageAndTheButtons) {
  // Title 15 pt bold: 18 tall; message "hi\n " at 14 pt: two lines, 33.6 tall.
  const auto alert = make("T", "hi", 0);
  EXPECT_EQ(alert->titleLabel()->frame().y(), 20);
  EXPECT_NEAR(alert->titleLabel()->frame().height(), 18, 1e-4);
  EXPECT_NEAR(alert->messageLabel()->frame().y(), 20 + 18 + 8, 1e-4);
  // Title top 20, title 18, gap 8, message 33.6 and gap 12 add up to 91.6; with 40 for the buttons
  // and the 15 margin the card is 146.6 tall.
  const double buttonsTop = 20 + 18 + 8 + 33.6 + 12;
  EXPECT_NEAR(alert->rightButton()->frame().y(), buttonsTop, 1e-4);
  // Below the buttons the card goes on by the layout's 15 pt margin; its picture covers it all.
  EXPECT_NEAR(alert->contentView()->bounds().height(), buttonsTop + 40 + 15, 1e-4);
  EXPECT_NEAR(alert->bgImageView()->frame().height(), buttonsTop + 40 + 15, 1e-4);
  // The middle of the 320 x 568 window, whatever the height of the card.
  EXPECT_EQ(alert->contentView()->center(), (ui::Point{160, 284}));

  // Without a message the title is regular and the buttons stand 22 pt below it.
  const auto plain = make("T", std::nullopt, 1);
  EXPECT_EQ(plain->titleLabel()->frame().y(), 22);
  EXPECT_FALSE(plain->titleLabel()->font().isBold());
  // Title top 22, title 18 and gap 22 put the button at 62.
  EXPECT_NEAR(plain->middleButton()->frame().y(), 22 + 18 + 22, 1e-4);
}

TEST_F(AlertFixture, OnAShortWindowOnlyThePanelMovesUpAndTheBackdropCoversEverything) {
  ui::Screen::main().setSize(ui::Screen::kShortSize);
  // The window does not have to follow the screen by itself, so it is resized too; the alert's
  // frame is compared with the window's bounds below.
  env.window->setFrame(ui::Screen::main().bounds());
  struct Case {
    int type;
    std::optional<std::string> left;
    std::optional<std::string> middle;
    // Points by which the panel's centre stands above y 240. A lift of 60 puts it at 180, and 0
    // leaves it at 240.
    double lift;
  };
  for (const Case& c : {Case{0, std::nullopt, std::nullopt, 60}, Case{0, "注册", std::nullopt, 35},
                        Case{1, std::nullopt, std::nullopt, 45}, Case{1, std::nullopt, "知道了", 0}}) {
    const auto alert = make("提示", "内容", c.type);
    if (c.left) alert->setLeftButtonTitle(c.left, std::nullopt, std::nullopt);
    if (c.middle) alert->setMiddleButtonTitle(c.middle, std::nullopt, std::nullopt);
    alert->show();
    EXPECT_EQ(alert->frame(), env.window->bounds());
    EXPECT_EQ(alert->contentView()->center().y, 240 - c.lift) << c.lift;
    EXPECT_EQ(env.window->subviews().back(), alert);
    // A tap on the strip above the panel reaches the alert, not the screen below.
    EXPECT_EQ(env.window->hitTest({5, 470}), alert);
    // Takes the alert out at once, so that the next case starts without it in the window.
    alert->dismissWithClickedButtonIndex(0, false);
  }
}

TEST_F(AlertFixture, TheAlertGoesOnTopOfAWindowWithManySubviews) {
  // With 150 views already there, an alert inserted at a fixed index below 150 would end up
  // underneath some of them.
  for (int i = 0; i < 150; ++i) env.window->addSubview(std::make_shared<ui::View>(ui::Rect{0, 0, 320, 568}));
  const auto alert = make("提示", std::nullopt, 1);
  alert->show();
  EXPECT_EQ(env.window->subviews().back(), alert);
}

TEST_F(AlertFixture, TheShowShakesThePanelInAndAReShowStartsAtFullSize) {
  const auto alert = make("提示", std::nullopt, 1);
  alert->show();
  EXPECT_NEAR(alert->contentView()->presentedTransform().xScale(), 0.1, 1e-6);
  // A third of 0.5 s, about 0.167 s, is where the panel overshoots to 1.2 on its way from 0.1 to
  // 1.0.
  env.loop.advance(seconds(0.5 / 3));
  EXPECT_NEAR(alert->contentView()->presentedTransform().xScale(), 1.2, 1e-6);
  // Now about 0.567 s after the show, when the panel has settled at its real size.
  env.loop.advance(seconds(0.4));
  EXPECT_NEAR(alert->contentView()->presentedTransform().xScale(), 1.0, 1e-6);
  alert->dismissWithClickedButtonIndex(0, true);
  env.loop.advance(seconds(0.2));
  // A dismissal asked for in code reports didDismiss alone; willDismiss and clicked belong to a
  // button press.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didDismiss in window"}));
  // The same alert is shown again, so a scale left on the panel by the animated hide would be seen
  // after the second show.
  alert->show();
  env.loop.advance(seconds(0.6));
  EXPECT_NEAR(alert->contentView()->presentedTransform().xScale(), 1.0, 1e-6);
}

TEST_F(AlertFixture, ADismissalWithoutAnimationTellsTheDelegateBeforeLeaving) {
  const auto alert = make("提示", std::nullopt, 0);
  alert->show();
  alert->dismissWithClickedButtonIndex(1, false);
  // The loop has not been advanced since the dismissal, so the call was made inside it, while the
  // alert was still in the window.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didDismiss in window"}));
  EXPECT_FALSE(alert->isVisible());
  EXPECT_FALSE(alert->superview());
}

TEST_F(AlertFixture, ATapBesideThePanelClosesTheAlertOnlyWhenEnabled) {
  const auto alert = make("提示", "内容", 0);
  alert->show();
  env.loop.advance(seconds(0.6));
  // The point (10, 20) lies outside the panel, which is centred at (160, 284).
  ui::TouchSimulator::tap({10, 20});
  ui::TouchSimulator::tapView(alert->contentView());
  // Twice the 0.1 s that an animated dismissal needs, so one started by mistake would have been
  // recorded by now.
  env.loop.advance(seconds(0.2));
  EXPECT_TRUE(delegate->calls.empty());
  EXPECT_TRUE(alert->isVisible());

  alert->enableTapDismiss(true);
  ui::TouchSimulator::tapView(alert->contentView());  // on the panel: nothing
  env.loop.advance(seconds(0.2));
  EXPECT_TRUE(delegate->calls.empty());
  ui::TouchSimulator::tap({10, 20});
  env.loop.advance(seconds(0.2));
  // Closing by a tap beside the panel counts as no button press, so didDismiss is again the only
  // call.
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"didDismiss in window"}));
}

TEST_F(AlertFixture, ButtonPartsChangeOnlyWhatIsGiven) {
  const auto alert = make("提示", std::nullopt, 0);
  // A missing title leaves the button's own title alone but still overwrites the stored string, so
  // leftBtnStr() and the visible title can differ. The image name is applied on its own.
  alert->setLeftButtonTitle(std::nullopt, "commandAlert_btn_normal", std::nullopt);
  EXPECT_FALSE(alert->leftBtnStr());  // nil stored too
  EXPECT_EQ(alert->leftButton()->title(ui::ControlStateNormal), "取消");
  EXPECT_TRUE(alert->leftButton()->backgroundImage(ui::ControlStateNormal));
  alert->setRightButtonTitleBold(true);
  EXPECT_TRUE(alert->rightButton()->titleFont(ui::ControlStateNormal).isBold());
  // Switching to bold changes the weight and keeps the size at 16.
  EXPECT_EQ(alert->rightButton()->titleFont(ui::ControlStateNormal).pointSize(), 16);
}

}  // namespace
