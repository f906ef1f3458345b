/*
 * Exercises a page dot control and an attributed label through their geometry, state and drawn
 * pixels. Each test first makes its own environment, so shared kit state starts fresh. Drawing is
 * checked by rendering a view straight to a picture, while the swipe test puts its control in the
 * window so that simulated touches can reach it.
 */
#include <gtest/gtest.h>

#include "platform/ui/Graphics.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/TouchSimulator.h"
#include "screens/PageControl.h"
#include "screens/QVAttributedLabel.h"
#include "screens/ScreensTestEnvironment.h"

namespace ui = platform::ui;

namespace {

TEST(PageControl, FiveDotsOnA100PointViewStandAt18Point5And14Apart) {
  ScreensTestEnvironment env;
  const auto control = PageControl::withFrame({0, 0, 100, 20});
  control->setNumberOfPages(5);
  const auto dots = control->dotRects();
  ASSERT_EQ(dots.size(), 5u);
  // Five 7-point dots set 14 apart span 4 * 14 + 7 = 63 points, so centring leaves (100 - 63) / 2
  // = 18.5 on the left and (20 - 7) / 2 = 6.5 above.
  const double lefts[] = {18.5, 32.5, 46.5, 60.5, 74.5};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(dots[i], (ui::Rect{lefts[i], 6.5, 7, 7})) << i;

  // Drawn: the current dot black, the others light grey, nothing between them.
  control->setCurrentPage(1);
  const auto picture = ui::renderView(*control, 1);
  const auto other = picture->pixelAt(22, 10);  // the middle of dot 0
  EXPECT_NEAR(other.r, 2.0 / 3, 0.01);
  EXPECT_EQ(other.a, 1);
  EXPECT_EQ(picture->pixelAt(36, 10), ui::Color::black());  // dot 1, the current page
  // Dot 0 ends at 25.5 and dot 1 starts at 32.5, so 29 is clear of both.
  EXPECT_EQ(picture->pixelAt(29, 10).a, 0);                 // between them
}

TEST(PageControl, PagesAreClampedToTheDots) {
  ScreensTestEnvironment env;
  const auto control = PageControl::withFrame({0, 0, 100, 20});
  control->setNumberOfPages(5);
  struct Case {
    int64_t page;
    int64_t expected;
  };
  // Five dots allow pages 0 to 4, so 5 and 7 end at 4 and -2 at 0.
  for (const Case c : {Case{7, 4}, Case{-2, 0}, Case{3, 3}, Case{5, 4}}) {
    control->setCurrentPage(c.page);
    EXPECT_EQ(control->currentPage(), c.expected) << c.page;
  }
  control->setNumberOfPages(2);
  // Fewer dots pull the current page along, from 4 to the new last one.
  EXPECT_EQ(control->currentPage(), 1);
  control->setNumberOfPages(-3);
  EXPECT_EQ(control->numberOfPages(), 0);
  // A negative count becomes 0, and the current page is then -1 because no dot is left to be
  // current.
  EXPECT_EQ(control->currentPage(), -1);
  EXPECT_TRUE(control->dotRects().empty());
}

TEST(PageControl, SwipesTurnThePageAndTapsDoNot) {
  ScreensTestEnvironment env;
  // Covers y from 100 to 140, so touches at 120 land on it.
  const auto control = PageControl::withFrame({0, 100, 320, 40});
  env.window->addSubview(control);
  control->setNumberOfPages(3);
  ui::TouchSimulator::swipe({250, 120}, {100, 120});  // to the left: next page
  EXPECT_EQ(control->currentPage(), 1);
  ui::TouchSimulator::swipe({250, 120}, {100, 120});
  ui::TouchSimulator::swipe({250, 120}, {100, 120});  // on the last dot it stays
  EXPECT_EQ(control->currentPage(), 2);
  ui::TouchSimulator::tap({10, 120});
  EXPECT_EQ(control->currentPage(), 2);
  ui::TouchSimulator::swipe({100, 120}, {250, 120});  // to the right: previous page
  EXPECT_EQ(control->currentPage(), 1);
}

TEST(QVAttributedLabel, DrawsItsAttributedTextFromTheTopOverItsPlainText) {
  ScreensTestEnvironment env;
  const auto label = std::make_shared<QVAttributedLabel>(ui::Rect{0, 0, 200, 60});
  label->setFont(ui::Font::systemFont(14));
  ui::AttributedString text("搜索结果 room");
  // The range counts UTF-8 bytes: two characters of three bytes each make 6.
  text.setColor(0, 6, ui::Color::red());  // the first two characters
  label->loadTextWithAttributedString(text);
  const auto picture = ui::renderView(*label, 1);
  // Red ink in the first line's band, nothing in the lower half.
  int red = 0;
  int inkBelow = 0;
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 200; ++x) {
      const auto c = picture->pixelAt(x, y);
      // Half-transparent glyph edges are left out, and the check below asks for a minimum count
      // because exact glyph shapes may vary.
      if (y < 20 && c.a > 0.5 && c.r > 0.5 && c.g < 0.3) ++red;
      if (y >= 30 && c.a > 0) ++inkBelow;
    }
  }
  EXPECT_GT(red, 20);
  EXPECT_EQ(inkBelow, 0);
}

}  // namespace
