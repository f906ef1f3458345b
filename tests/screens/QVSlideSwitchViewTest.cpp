/*
 * Checks the tabbed pager against a recording delegate: where tabs, gap pictures, bar and pages
 * stand, when pages are asked for, and which call each way of switching makes. The fixture builds
 * a view in the environment's key window. Tests then drive it by code, taps or simulated drags,
 * and step the virtual clock by hand to see the state before and after a delay. The delegate's
 * lists pile up during a test, so later checks include earlier calls. The last test needs no view
 * and covers turning hex text into a colour.
 */
#include <gtest/gtest.h>

#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollDragSimulator.h"
#include "platform/ui/TouchSimulator.h"
#include "screens/QVSlideSwitchView.h"
#include "screens/ScreensTestEnvironment.h"

namespace ui = platform::ui;
using platform::seconds;

namespace {

// Pages of plain screens (null for the indices in `emptyPages`); records every call.
struct RecordingDelegate : QVSlideSwitchViewDelegate {
  // Independent of the number of titles. A test that wants another count sets it before makeView,
  // which builds the UI.
  std::size_t pages = 3;
  std::vector<std::size_t> emptyPages;
  // In call order with repeats, so a page asked for twice would show as a second entry.
  std::vector<std::size_t> asked;
  std::vector<std::size_t> selected;
  // Filled by taps, even on a tab that was not selected before; switching in code or by dragging
  // fills `selected` instead.
  std::vector<std::size_t> selectedSame;
  int leftEdgePans = 0;
  int rightEdgePans = 0;
  // No test here turns this on, and the left edge calls are still expected with it off.
  bool handlesLeftEdge = false;

  std::size_t numberOfTab(QVSlideSwitchView& /*view*/) override { return pages; }
  std::shared_ptr<ui::ViewController> viewOfTab(QVSlideSwitchView& /*view*/, std::size_t index) override {
    // Recorded before the null check, so a page answered with null counts as asked for too.
    asked.push_back(index);
    if (std::find(emptyPages.begin(), emptyPages.end(), index) != emptyPages.end()) return nullptr;
    // The index sets the red channel (page 2 gets 80). The type matters as well: it tells the
    // delegate's pages from an empty screen the view supplies itself.
    return std::make_shared<ColouredScreen>(ui::Color::rgb255(40 * int(index), 120, 200));
  }
  void panLeftEdge(QVSlideSwitchView& /*view*/, ui::PanGestureRecognizer& /*pan*/) override { ++leftEdgePans; }
  [[nodiscard]] bool respondsToPanLeftEdge() const override { return handlesLeftEdge; }
  void panRightEdge(QVSlideSwitchView& /*view*/, ui::PanGestureRecognizer& /*pan*/) override { ++rightEdgePans; }
  void didselectTab(QVSlideSwitchView& /*view*/, std::size_t index) override { selected.push_back(index); }
  void didselectSameTab(QVSlideSwitchView& /*view*/, std::size_t index) override { selectedSame.push_back(index); }
};

// A plain picture of the given size.
ui::ImageRef solidPicture(int width, int height) {
  // Four bytes a pixel, so the 2 by 20 gap picture takes 160 bytes.
  std::vector<uint8_t> rgba(std::size_t(width * height * 4), 160);
  return ui::Image::fromRGBA(width, height, rgba, 1);
}

// A new fixture is made for each test. `env` is declared first so that the shared kit is reset
// before the delegate or any view exists.
struct SlideSwitchFixture : ::testing::Test {
  ScreensTestEnvironment env;
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

  // Everything the build uses is set before buildUI, which stays last: callers check tabs, frames
  // and asked pages as soon as this returns, with no clock step.
  std::shared_ptr<QVSlideSwitchView> makeView(std::vector<std::string> titles, double width = 300) {
    auto view = QVSlideSwitchView::withFrame({0, 20, width, 400});
    view->setTitleArray(std::move(titles));
    view->setTabItemGapImage(solidPicture(2, 20));
    view->setShadowImage(solidPicture(10, 4));
    view->setSlideSwitchViewDelegate(delegate);
    env.window->addSubview(view);
    view->buildUI();
    return view;
  }
  // Picks the gaps out by type, leaving out the bar, which is an image view too. They keep subview
  // order, and the caller compares them with left edges in that order.
  static std::vector<std::shared_ptr<ui::ImageView>> gapViews(const QVSlideSwitchView& view) {
    std::vector<std::shared_ptr<ui::ImageView>> gaps;
    for (const auto& sub : view.topScrollView()->subviews()) {
      auto picture = std::dynamic_pointer_cast<ui::ImageView>(sub);
      if (picture && picture != view.shadowImageView()) gaps.push_back(picture);
    }
    return gaps;
  }
};

TEST_F(SlideSwitchFixture, TabsShareTheStripWidthWithGapsBetweenThem) {
  struct Case {
    std::vector<std::string> titles;
    double width;
    // Left edges of the gaps, one fewer than the tabs: three tabs on 300 points meet at 100 and
    // 200, and a single tab has none.
    std::vector<double> gapXs;
  };
  const std::vector<Case> cases = {
      {{"聊天", "观众", "排行"}, 300, {100, 200}},
      {{"礼物"}, 320, {}},
      {{}, 300, {}},  // no titles: no tabs, and no division by zero
  };
  for (const auto& c : cases) {
    const auto view = makeView(c.titles, c.width);
    EXPECT_TRUE(view->isBuildUI());
    // Equal shares: 300 over three titles is 100 each. The guard keeps the empty case from
    // dividing by zero here in the test.
    const double w = c.titles.empty() ? 0 : c.width / double(c.titles.size());
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      const auto button = view->tabButton(i);
      ASSERT_TRUE(button) << i;
      // Tags count from 2000, so the third tab is 2002. userSelectedChannelID holds such a tag,
      // not an index.
      EXPECT_EQ(button->tag(), 2000 + int(i));
      EXPECT_EQ(button->frame(), (ui::Rect{w * double(i), 0, w, 44}));
      EXPECT_EQ(button->currentTitle(), c.titles[i]);
      EXPECT_EQ(button->isSelected(), i == 0);
    }
    EXPECT_FALSE(view->tabButton(c.titles.size()));
    const auto gaps = gapViews(*view);
    // Must stop on a mismatch, because the loop below indexes gapXs by the number of gaps found.
    ASSERT_EQ(gaps.size(), c.gapXs.size());
    // The 20-point picture is centred in the 44-point strip: (44 - 20) / 2 = 12.
    for (std::size_t i = 0; i < gaps.size(); ++i) EXPECT_EQ(gaps[i]->frame(), (ui::Rect{c.gapXs[i], 12, 2, 20}));
    // The bar takes its width from the tab and only its height, 4, from the 10 by 4 picture.
    EXPECT_EQ(view->shadowImageView()->frame(), (c.titles.empty() ? ui::Rect{} : ui::Rect{0, 0, w, 4}));
    // Holds even without titles, when no tab carries that tag.
    EXPECT_EQ(view->userSelectedChannelID(), 2000);
    view->removeFromSuperview();
  }
}

TEST_F(SlideSwitchFixture, TheStripAndPagesHaveTheirFramesAndTheStripHeightMovesThePages) {
  const auto view = makeView({"a", "b"});
  EXPECT_EQ(view->topScrollView()->frame(), (ui::Rect{0, 0, 300, 44}));
  EXPECT_EQ(view->topBackgroundView()->frame(), (ui::Rect{0, 0, 300, 44}));
  // The pages get what the strip leaves: 400 - 44 = 356, and 370 once the strip is 30 high.
  EXPECT_EQ(view->rootScrollView()->frame(), (ui::Rect{0, 44, 300, 356}));
  // Dragging is off after the build, so the tests that drag pages turn it on first.
  EXPECT_FALSE(view->rootScrollView()->isScrollEnabled());
  view->setTopScrollHeight(30);
  EXPECT_EQ(view->topScrollView()->frame(), (ui::Rect{0, 0, 300, 30}));
  EXPECT_EQ(view->rootScrollView()->frame(), (ui::Rect{0, 30, 300, 370}));
  // The background does not follow the strip and keeps its 44 points.
  EXPECT_EQ(view->topBackgroundView()->frame(), (ui::Rect{0, 0, 300, 44}));
}

TEST_F(SlideSwitchFixture, ShorteningTheViewShortensItsPages) {
  // The room gives its docked chat input the bottom of the chat area.
  const auto view = makeView({"a", "b"});
  env.loop.runUntilIdle();
  view->setFrame(ui::Rect{0, 20, 300, 324});
  // Layout is forced from the outside in: first the view sizes the page scroller (324 - 44 = 280),
  // then the scroller sizes its pages.
  view->layoutIfNeeded();
  EXPECT_EQ(view->rootScrollView()->frame(), (ui::Rect{0, 44, 300, 280}));
  view->rootScrollView()->layoutIfNeeded();
  // Without this the loop below could pass having checked nothing.
  ASSERT_FALSE(view->rootScrollView()->subviews().empty());
  for (const auto& shown : view->rootScrollView()->subviews()) EXPECT_EQ(shown->frame().height(), 280);
}

TEST_F(SlideSwitchFixture, PagesAreAskedForWhenNeededAndANullPageIsAnEmptyScreen) {
  delegate->pages = 5;
  delegate->emptyPages = {1};
  const auto view = makeView({"1", "2", "3", "4", "5"});
  // The first page and its neighbour only.
  EXPECT_EQ(delegate->asked, (std::vector<std::size_t>{0, 1}));
  const auto empty = view->rootScrollView()->controllerAtIndex(1);
  ASSERT_TRUE(empty);
  // The null answer became a real controller, but not one of the delegate's screens.
  EXPECT_FALSE(std::dynamic_pointer_cast<ColouredScreen>(empty));
  view->setCurrentIndex(3);
  EXPECT_EQ(view->rootScrollView()->currentPage(), 3u);
  // Jumping to page 3 also asks for its neighbours 2 and 4; 0 and 1 were made during the build.
  EXPECT_EQ(delegate->asked, (std::vector<std::size_t>{0, 1, 2, 3, 4}));
  // Made once, kept for the view's life.
  view->setCurrentIndex(0);
  view->setCurrentIndex(3);
  EXPECT_EQ(delegate->asked.size(), 5u);
}

TEST_F(SlideSwitchFixture, ATapMovesTheBarShowsThePageLaterAndReportsTheSameTabCallOnly) {
  const auto view = makeView({"a", "b", "c"});
  // Tab state and ID change within this call, while the page and the bar wait for the clock.
  view->selectNameButton(*view->tabButton(2));
  EXPECT_TRUE(view->tabButton(2)->isSelected());
  EXPECT_FALSE(view->tabButton(0)->isSelected());
  EXPECT_EQ(view->userSelectedChannelID(), 2002);
  EXPECT_EQ(view->rootScrollView()->currentPage(), 0u);
  env.loop.advance(seconds(0.07));
  EXPECT_EQ(view->rootScrollView()->currentPage(), 0u);
  env.loop.advance(seconds(0.02));  // 0.09 s: the page shows
  EXPECT_EQ(view->rootScrollView()->currentPage(), 2u);
  // The call comes later than the page: still absent at 0.09 s, present by 0.26 s.
  EXPECT_TRUE(delegate->selectedSame.empty());
  env.loop.advance(seconds(0.17));  // 0.26 s: the bar has arrived
  EXPECT_EQ(view->shadowImageView()->frame(), (ui::Rect{200, 0, 100, 4}));
  EXPECT_EQ(delegate->selectedSame, (std::vector<std::size_t>{2}));

  // The selected tab again: stays selected, its page shows again, and the same call comes.
  ui::TouchSimulator::tapView(view->tabButton(2));
  env.loop.advance(seconds(0.3));
  EXPECT_TRUE(view->tabButton(2)->isSelected());
  EXPECT_EQ(view->rootScrollView()->currentPage(), 2u);
  EXPECT_EQ(delegate->selectedSame, (std::vector<std::size_t>{2, 2}));
  EXPECT_TRUE(delegate->selected.empty());
}

TEST_F(SlideSwitchFixture, SelectingInCodeReportsTheTabAndAnIndexBeyondThePagesChangesNothing) {
  const auto view = makeView({"a", "b", "c"});
  // Three pages run from 0 to 2, so 3 is the first index out of range.
  view->setCurrentIndex(3);
  EXPECT_TRUE(delegate->selected.empty());
  EXPECT_EQ(view->userSelectedChannelID(), 2000);
  EXPECT_EQ(view->rootScrollView()->currentPage(), 0u);

  view->setCurrentIndex(1);
  EXPECT_EQ(view->rootScrollView()->currentPage(), 1u);
  // Unlike after a tap, page and call are there with no clock step; only the bar takes time.
  EXPECT_EQ(delegate->selected, (std::vector<std::size_t>{1}));
  EXPECT_TRUE(view->tabButton(1)->isSelected());
  EXPECT_FALSE(view->tabButton(0)->isSelected());
  env.loop.advance(seconds(0.3));
  EXPECT_EQ(view->shadowImageView()->frame(), (ui::Rect{100, 0, 100, 4}));

  view->loadTopButtonStateWithIndex(2, false);  // without animation: the bar is there at once
  EXPECT_EQ(view->shadowImageView()->frame(), (ui::Rect{200, 0, 100, 4}));
  EXPECT_EQ(delegate->selected, (std::vector<std::size_t>{1, 2}));
  EXPECT_TRUE(delegate->selectedSame.empty());
}

TEST_F(SlideSwitchFixture, NoTitlesOrNoDelegateBuildWithoutTabsAndSelectNothing) {
  delegate->pages = 2;
  const auto view = makeView({});
  // Pages are counted by the delegate and tabs by the titles, so page 1 can show while there is no
  // tab to report.
  view->setCurrentIndex(1);  // a page, but no tab for it
  EXPECT_EQ(view->rootScrollView()->currentPage(), 1u);
  EXPECT_TRUE(delegate->selected.empty());
  view->setButtonTitleWithIndex(0, "x");

  auto lone = QVSlideSwitchView::withFrame({0, 0, 300, 200});
  lone->setTitleArray({"a"});
  lone->buildUI();
  // With no delegate to give a count there are no pages, yet the titles still make a tab.
  EXPECT_EQ(lone->rootScrollView()->numberOfPages(), 0u);
  EXPECT_TRUE(lone->tabButton(0));
}

TEST_F(SlideSwitchFixture, ADragOfThePagesSelectsTheTabOfThePageAtRest) {
  const auto view = makeView({"a", "b", "c"});
  const auto pages = view->rootScrollView();
  pages->setScrollEnabled(true);
  // The page rests at twice the page size; a drag one page on turns to the next.
  ASSERT_TRUE(ui::ScrollDragSimulator::drag(pages, {{600, 0}, {750, 0}, {880, 0}}, seconds(0.3)));
  // The drag ends 280 points past the resting 600, nearly a full 300-point page, so it settles on
  // page 1 and the tab follows.
  EXPECT_EQ(pages->currentPage(), 1u);
  EXPECT_EQ(view->userSelectedChannelID(), 2001);
  EXPECT_EQ(delegate->selected, (std::vector<std::size_t>{1}));
  env.loop.advance(seconds(0.3));
  EXPECT_EQ(view->shadowImageView()->frame(), (ui::Rect{100, 0, 100, 4}));
}

TEST_F(SlideSwitchFixture, PansOnTheFirstAndLastPagesReachTheEdgeCallsAndTheOpenDrawerPinsThePage) {
  delegate->pages = 2;
  const auto view = makeView({"a", "b"});
  const auto pages = view->rootScrollView();
  pages->setScrollEnabled(true);
  // A finger dragging the content right on the first page (towards the drawer).
  ui::TouchSimulator::pan({{100, 200}, {140, 200}, {200, 200}}, seconds(0.2));
  env.loop.advance(seconds(1));
  // Only the arrival of calls is checked, since one pan may report several times.
  EXPECT_GT(delegate->leftEdgePans, 0);
  EXPECT_EQ(delegate->rightEdgePans, 0);
  EXPECT_EQ(pages->currentPage(), 0u);

  view->setCurrentIndex(1);
  const int left = delegate->leftEdgePans;
  ui::TouchSimulator::pan({{200, 200}, {150, 200}, {100, 200}}, seconds(0.2));
  env.loop.advance(seconds(1));
  EXPECT_GT(delegate->rightEdgePans, 0);
  EXPECT_EQ(delegate->leftEdgePans, left);

  // A drawer whose left part shows keeps the first page at its resting offset.
  auto drawer = std::make_shared<ui::DrawerController>(std::make_shared<ui::ViewController>(),
                                                       std::make_shared<ui::ViewController>());
  // The drawer reaches the view through a shared hook, which the environment's destructor clears
  // for the next test.
  ScreenHooks::setSideDrawerController(drawer);
  view->setCurrentIndex(0);
  drawer->openDrawerSide(ui::DrawerSide::Left, false, {});
  // If no part of the drawer showed, the pinning below would not be put to the test.
  ASSERT_GT(drawer->visibleLeftDrawerWidth(), 0);
  ui::TouchSimulator::pan({{100, 200}, {140, 200}, {200, 200}}, seconds(0.2));
  // 600 is twice the 300-point page width; the 100-point drag has not moved it.
  EXPECT_EQ(pages->contentOffset(), (ui::Point{600, 0}));
}

TEST(SlideSwitchColour, HexTextsGiveOpaqueColours) {
  struct Case {
    std::optional<std::string> text;
    ui::Color colour;
  };
  // Two digits make a channel, so 80 gives 128 of 255. A 0x prefix, lower case and characters
  // after the sixth digit are accepted; missing, empty or non-hex text gives black.
  const std::vector<Case> cases = {
      {"FF8000", {1.0, 128 / 255.0, 0, 1}},
      {"0x00ff00", {0, 1, 0, 1}},
      {"123456zz", ui::Color::rgb255(0x12, 0x34, 0x56)},
      {std::nullopt, ui::Color::black()},
      {"", ui::Color::black()},
      {"nothex", ui::Color::black()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(QVSlideSwitchView::colorFromHexRGB(c.text), c.colour) << c.text.value_or("(none)");
}

}  // namespace
