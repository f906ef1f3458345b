/*
 * Checks how a KuvSegmentButton lays out its buttons, moves its selection, reports presses to its
 * delegate and animates between two buttons. Bars are put in a real window, so presses go through
 * hit testing, and the delegate's list of indices shows which of them were reported. Type 2 keeps
 * a selection; types 0 and 1 leave it where it is. Animation tests depend on exact clock sums, in
 * which a simulated tap itself counts for 0.1 s.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/TouchSimulator.h"
#include "screens/KuvSegmentButton.h"
#include "screens/ScreensTestEnvironment.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

struct RecordingDelegate : KuvSegmentButtonDelegate {
  std::vector<int> indices;
  void buttonSelectedWithIndex(int index, KuvSegmentButton& /*bar*/) override { indices.push_back(index); }
};

struct SegmentFixture : ::testing::Test {
  ScreensTestEnvironment env;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

  // The bar is added to the window because simulated taps have to find it there. Bars from earlier
  // calls in the same test stay in the window at the same origin.
  std::shared_ptr<KuvSegmentButton> makeBar(int count, int type, double width = 200) {
    auto bar = KuvSegmentButton::withFrame({0, 100, width, 40}, count, type);
    bar->setDelegate(delegate);
    env.window->addSubview(bar);
    return bar;
  }
  // The index is not checked, so it must name an existing button.
  void press(const std::shared_ptr<KuvSegmentButton>& bar, int index) {
    ui::TouchSimulator::tapView(bar->buttons()[static_cast<std::size_t>(index)]);
  }
};

TEST_F(SegmentFixture, ButtonsShareTheWidthEqually) {
  struct Case {
    int count;
    double width;
  };
  // The last case divides unevenly on purpose: 90 / 4 gives 22.5 pt per button, so the third
  // starts at x 45 and nothing is rounded to whole points.
  for (const Case c : {Case{2, 200}, Case{3, 300}, Case{4, 90}}) {
    const auto bar = makeBar(c.count, 2, c.width);
    ASSERT_EQ(bar->buttons().size(), static_cast<std::size_t>(c.count));
    for (int i = 0; i < c.count; ++i) {
      const double w = c.width / c.count;
      EXPECT_EQ(bar->buttons()[std::size_t(i)]->frame(), (ui::Rect{i * w, 0, w, 40}));
    }
    // The buttons are made once: a later count does not change them.
    bar->setButtonsNumber(c.count + 2);
    EXPECT_EQ(bar->buttons().size(), static_cast<std::size_t>(c.count));
  }
}

TEST_F(SegmentFixture, APressMovesTheSelectionAndIsReportedAlsoOnTheSelectedButton) {
  const auto bar = makeBar(2, 2);
  EXPECT_TRUE(bar->buttons()[0]->isSelected());
  press(bar, 1);
  EXPECT_FALSE(bar->buttons()[0]->isSelected());
  EXPECT_TRUE(bar->buttons()[1]->isSelected());
  EXPECT_EQ(bar->currentSelectedIndex(), 1);
  press(bar, 1);
  // The second press changed no selection but was reported all the same, hence two entries.
  EXPECT_EQ(delegate->indices, (std::vector<int>{1, 1}));
  EXPECT_TRUE(bar->buttons()[1]->isSelected());
}

TEST_F(SegmentFixture, WhileTheSelectionAnimatesForPoint8SecondsPressesAreIgnored) {
  const auto bar = makeBar(2, 2);
  bar->setNeedAnimation(true);
  press(bar, 1);  // the tap itself takes 0.1 s of the clock
  ASSERT_TRUE(bar->inAnimation());
  // The picture shows over the old button, fades in, slides to the new one.
  const auto moving = bar->subviews().back();
  env.loop.advance(seconds(0.4));  // +0.5 s from the press
  // This tap comes inside the 0.8 s and is dropped, but it still uses 0.1 s of the clock: 0.1 +
  // 0.4 + 0.1 + 0.25 gives the 0.85 s reached below.
  press(bar, 0);
  EXPECT_EQ(delegate->indices, (std::vector<int>{1}));
  EXPECT_EQ(bar->currentSelectedIndex(), 1);
  EXPECT_EQ(moving->superview(), bar);
  env.loop.advance(seconds(0.25));  // +0.85 s: over, the picture is gone
  EXPECT_FALSE(bar->inAnimation());
  EXPECT_FALSE(moving->superview());
  press(bar, 0);
  EXPECT_EQ(delegate->indices, (std::vector<int>{1, 0}));
  EXPECT_EQ(bar->currentSelectedIndex(), 0);
}

TEST_F(SegmentFixture, TheAnimationFadesInSlidesAndFadesOut) {
  const auto bar = makeBar(2, 2);
  bar->setNeedAnimation(true);
  // Sent without a touch, so the animation starts at clock zero and the times below need no
  // allowance for a tap.
  bar->buttons()[1]->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
  const auto moving = bar->subviews().back();
  // The picture starts on the old button, which is 200 / 2 = 100 pt wide.
  EXPECT_EQ(moving->frame(), (ui::Rect{0, 0, 100, 40}));
  // Half of the 0.2 s fade-in, so the alpha is 0.5.
  env.loop.advance(seconds(0.1));
  EXPECT_NEAR(moving->presentedAlpha(), 0.5, 0.01);
  // At 0.4 s the slide, which runs from 0.2 to 0.6 s, is half way between x 0 and x 100.
  env.loop.advance(seconds(0.3));  // the slide half way
  EXPECT_NEAR(moving->presentedFrame().x(), 50, 0.5);
  // At 0.7 s the last stage, from 0.6 to 0.8 s, is half done; the slide has ended at x 100.
  env.loop.advance(seconds(0.3));  // the fade-out half way
  EXPECT_EQ(moving->frame().x(), 100);
  EXPECT_NEAR(moving->presentedAlpha(), 0.5, 0.01);
  const auto& log = ui::AnimationLog::shared().entries();
  // One entry for each stage: fade in, slide, fade out. The log is shared, so another logged
  // animation would upset this count.
  ASSERT_EQ(log.size(), 3u);
  for (const auto& entry : log) EXPECT_EQ(entry.name, "showImgAppearAnimation");
  EXPECT_EQ(log[1].duration, 0.4);
}

TEST_F(SegmentFixture, OtherTypesOnlyReportPresses) {
  const auto bar = makeBar(2, 0);
  press(bar, 1);
  press(bar, 1);
  EXPECT_EQ(delegate->indices, (std::vector<int>{1, 1}));
  EXPECT_FALSE(bar->buttons()[1]->isSelected());
  EXPECT_EQ(bar->currentSelectedIndex(), 0);
}

TEST_F(SegmentFixture, SetCurrentSelectedIndexOnlyTakesAnExistingButtonInType2) {
  const auto bar = makeBar(2, 2);
  // With two buttons the valid indices are 0 and 1; 2 is the first one past the end and is
  // ignored.
  bar->setCurrentSelectedIndex(2);
  EXPECT_EQ(bar->currentSelectedIndex(), 0);
  bar->setCurrentSelectedIndex(1);
  EXPECT_EQ(bar->currentSelectedIndex(), 1);
  EXPECT_TRUE(bar->buttons()[1]->isSelected());
  // Selecting in code does not notify the delegate; only presses do.
  EXPECT_TRUE(delegate->indices.empty());

  const auto plain = makeBar(2, 1);
  plain->setCurrentSelectedIndex(1);
  EXPECT_EQ(plain->currentSelectedIndex(), 0);
}

TEST_F(SegmentFixture, AppearanceListsApplyToTheButtonsTheyReach) {
  const auto bar = makeBar(2, 2);
  // One title for two buttons: the first gets it and the second is left without any.
  bar->setButtonsTitle({"关注"}, ui::ControlStateNormal);
  EXPECT_EQ(bar->buttons()[0]->title(ui::ControlStateNormal), "关注");
  EXPECT_FALSE(bar->buttons()[1]->title(ui::ControlStateNormal).has_value());
  bar->setTitleColor(std::nullopt, 1, ui::ControlStateNormal);      // nothing to set
  bar->setTitleColor(ui::Color::red(), 5, ui::ControlStateNormal);  // no such button
  bar->setTitleColor(ui::Color::red(), 1, ui::ControlStateSelected);
  EXPECT_EQ(bar->buttons()[1]->titleColor(ui::ControlStateSelected), ui::Color::red());
}

}  // namespace
