/*
 * Shows a welcome guide of one picture in a scroll view, with a start button on it. The user
 * leaves by tapping the button or by dragging past the right end and letting go; both ways meet in
 * startEnjoyApp, which fades the page out, removes it and posts the dismissal. While dragging,
 * scrollViewDidScroll dims the guide by how far it is pulled beyond its ends.
 */
#include "shell/terms/GuidanceViewController.h"

#include <algorithm>
#include <cstdio>

#include "foundation/KuvSkinManager.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "screens/PageControl.h"

namespace ui = platform::ui;

namespace {
// In pixels, not points: a screen of 320 by 568 points at scale 2 matches.
constexpr ui::Size kTallMode{640, 1136};
constexpr double kStartButtonWidth = 119;
constexpr double kStartButtonHeight = 38;
constexpr double kStartButtonCentreX = 160;
constexpr double kStatusBar = 20;
}  // namespace

GuidanceViewController::GuidanceViewController() : ViewController(kLayoutName) {}

const ui::LayoutBindings& GuidanceViewController::layoutBindings() const {
  using C = GuidanceViewController;
  // Built once and shared by all instances; the strings have to match the names used in the
  // layout.
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("guidingScrollView", &C::guidingScrollView_)
                                              .outlet("guidingPageControl", &C::guidingPageControl_)
                                              .action("changePage:", &C::changePage);
  return table;
}

// Gives full opacity at either end and less the further the pull goes beyond it, never below
// kFadeFloor. Between the ends it answers nothing, which leaves the current alpha alone. With
// content 320 wide in a 320 frame both ends lie at 0, so an offset of 40 gives 1 - 40 /
// kPullForFullFade.
std::optional<double> GuidanceViewController::alphaForOffset(double x, double contentWidth, double frameWidth) {
  if (x <= 0) return std::max(kFadeFloor, 1 + x / kPullForFullFade);
  if (x >= contentWidth - frameWidth)
    return std::max(kFadeFloor, 1 - (x - contentWidth + frameWidth) / kPullForFullFade);
  return std::nullopt;
}

// The drag must pass the end by at least kReleasePastEnd and still be moving when released; one
// that comes to rest first doesn't count.
bool GuidanceViewController::releaseStartsApp(double x, double contentWidth, double frameWidth, bool willDecelerate) {
  return willDecelerate && x >= contentWidth - frameWidth + kReleasePastEnd;
}

std::string GuidanceViewController::pictureSuffix(ui::Size modeSize) {
  return modeSize.width == kTallMode.width && modeSize.height == kTallMode.height ? "-568h" : "";
}

// Follows the picture choice, so the button fits the artwork in use: 105 points up on the tall
// picture, 50 on the other.
double GuidanceViewController::buttonDistanceFromBottom(ui::Size modeSize) {
  return pictureSuffix(modeSize).empty() ? 50 : 105;
}

void GuidanceViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  // Pans over the guide reach nothing behind it.
  view()->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>());
  createGuidingPageView();
  createPageControl();
}

// Needs the controller to be owned by a shared_ptr already, as shared_from_this throws otherwise.
void GuidanceViewController::createGuidingPageView() {
  if (!guidingScrollView_) return;
  guidingScrollView_->setDelegate(std::static_pointer_cast<GuidanceViewController>(shared_from_this()));
  const auto& screen = ui::Screen::main();
  const ui::Size mode{screen.bounds().width() * screen.scale(), screen.bounds().height() * screen.scale()};
  const std::string suffix = pictureSuffix(mode);
  char name[64];
  // On the tall screen this gives "guiding_img_1-568h.jpg".
  std::snprintf(name, sizeof name, "guiding_img_%d%s.jpg", 1, suffix.c_str());
  const double width = guidingScrollView_->bounds().width();
  auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, screen.bounds().height() - kStatusBar});
  picture->setImage(KuvSkinManager::sharedManager().imageNamed(name));
  // The start button lies inside the picture, so the picture has to let touches through to it.
  picture->setUserInteractionEnabled(true);
  guidingScrollView_->addSubview(picture);
  auto start = ui::Button::withType(ui::ButtonType::Custom);
  // Turns a centre into a top-left corner. On a 568-point screen the picture is 548 high, so the
  // tall layout gives x = 160 - 59.5 = 100.5 and y = 548 - 105 - 19 = 424.
  start->setFrame(ui::Rect{kStartButtonCentreX - kStartButtonWidth / 2,
                           picture->frame().height() - buttonDistanceFromBottom(mode) - kStartButtonHeight / 2,
                           kStartButtonWidth, kStartButtonHeight});
  start->setImage(KuvSkinManager::sharedManager().imageNamed("guiding_skipBtnNormal.png"), ui::ControlStateNormal);
  start->setImage(KuvSkinManager::sharedManager().imageNamed("guiding_skipBtnHighLight"), ui::ControlStateHighlighted);
  // The button hangs in this controller's own view, so a strong capture would keep the controller
  // alive in a cycle.
  const std::weak_ptr<GuidanceViewController> weak =
      std::static_pointer_cast<GuidanceViewController>(shared_from_this());
  start->addAction(
      "startEnjoyApp",
      [weak](ui::Control&) {
        if (auto self = weak.lock()) self->startEnjoyApp();
      },
      ui::ControlEventTouchUpInside);
  picture->addSubview(start);
  // As wide as the scroll view and just 1 high, the content leaves no room to scroll; only pulling
  // past the ends moves it.
  guidingScrollView_->setContentSize(ui::Size{width, 1});
}

void GuidanceViewController::createPageControl() {
  if (const auto dots = guidingPageControl_.lock()) {
    dots->setHidden(true);
    dots->setNumberOfPages(1);
    dots->setCurrentPage(0);
  }
}

// The page is the offset divided by the width, cut towards zero: -100 / 320 is still page 0. The
// width test avoids dividing by zero before layout.
void GuidanceViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double x = scrollView.contentOffset().x;
  const double frameWidth = scrollView.frame().width();
  if (const auto alpha = alphaForOffset(x, scrollView.contentSize().width, frameWidth)) scrollView.setAlpha(*alpha);
  if (const auto dots = guidingPageControl_.lock(); dots && frameWidth > 0) {
    dots->setCurrentPage(static_cast<int64_t>(x / frameWidth));
  }
}

void GuidanceViewController::scrollViewDidEndDragging(ui::ScrollView& scrollView, bool decelerate) {
  if (releaseStartsApp(scrollView.contentOffset().x, scrollView.contentSize().width, scrollView.frame().width(),
                       decelerate)) {
    startEnjoyApp();
  }
}

// Jumps without animation to the chosen page's left edge: page 0 is offset 0.
void GuidanceViewController::changePage(ui::Control& /*sender*/) {
  const auto dots = guidingPageControl_.lock();
  if (!dots || !guidingScrollView_) return;
  guidingScrollView_->setContentOffset(
      ui::Point{static_cast<double>(dots->currentPage()) * guidingScrollView_->frame().width(), 0}, false);
}

// Touches are turned off first, so a second tap or drag during the fade can't start the leaving
// again. The closures hold the view itself, so the fade and the dismissal finish even if the
// controller goes away meanwhile.
void GuidanceViewController::startEnjoyApp() {
  view()->setUserInteractionEnabled(false);
  const auto page = view();
  const std::weak_ptr<GuidanceViewController> weak =
      std::static_pointer_cast<GuidanceViewController>(shared_from_this());
  ui::animate(
      kLeaveSeconds,
      [page] {
        page->setAlpha(0);
        page->setTransform(ui::AffineTransform::scale(kLeaveScale, kLeaveScale));
      },
      [page](bool) {
        // Removed before the post, so observers find the guide already out of the view tree.
        page->removeFromSuperview();
        platform::NotificationCenter::defaultCenter().post(kDismissNotification);
      });
}
