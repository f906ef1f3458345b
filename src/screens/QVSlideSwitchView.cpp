/*
 * Joins a strip of tab buttons to a lazily filled page area and keeps the two in step. A tab's tag
 * less kFirstTabTag is its page index, and userSelectedChannelID_ holds the tag of the selected
 * one. withFrame creates the empty strip and page area; buildUI then connects the page source and
 * makes the buttons, so titles, pictures and delegate must be set by then. Taps go through
 * selectNameButton, which delays the page change, while selection by index and finished scrolls go
 * through scrollViewSlideEvent, which asks for it immediately.
 */
#include "screens/QVSlideSwitchView.h"

#include <cctype>
#include <cmath>
#include <cstdint>

#include "platform/Clock.h"
#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/DrawerController.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ViewController.h"
#include "screens/ScreenHooks.h"

namespace ui = platform::ui;

namespace {
// The page area rests with the page shown at twice the page size along its axis.
constexpr double kRestingPages = 2;
}  // namespace

QVSlideSwitchView::QVSlideSwitchView(Key, const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<QVSlideSwitchView> QVSlideSwitchView::withFrame(const ui::Rect& frame) {
  auto view = std::make_shared<QVSlideSwitchView>(Key{}, frame);
  // Runs after make_shared because it registers the view as delegate and gesture target through
  // shared_from_this.
  view->initValues();
  return view;
}

void QVSlideSwitchView::initValues() {
  const double width = bounds().width();
  topBackgroundView_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, topScrollHeight_});
  topBackgroundView_->setBackgroundColor(ui::Color::clear());
  topBackgroundView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  addSubview(topBackgroundView_);

  topScrollView_ = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, width, topScrollHeight_});
  topScrollView_->setBackgroundColor(ui::Color::clear());
  topScrollView_->setPagingEnabled(false);
  topScrollView_->setShowsHorizontalScrollIndicator(false);
  topScrollView_->setShowsVerticalScrollIndicator(false);
  topScrollView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
  topScrollView_->setDelegate(std::static_pointer_cast<QVSlideSwitchView>(shared_from_this()));
  addSubview(topScrollView_);

  userSelectedChannelID_ = kFirstTabTag;

  rootScrollView_ =
      std::make_shared<ui::LazyScrollView>(ui::Rect{0, topScrollHeight_, width, bounds().height() - topScrollHeight_});
  // The pages follow the view's height: the room shortens it above its docked chat input.
  rootScrollView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  // Dragging starts switched off; an owner can turn it on through rootScrollView(). The pan target
  // is added regardless, so the edge handling is ready when that happens.
  rootScrollView_->setScrollEnabled(false);
  rootScrollView_->setDirectionalLockEnabled(true);
  rootScrollView_->panGestureRecognizer()->addTarget(
      std::static_pointer_cast<QVSlideSwitchView>(shared_from_this()),
      [](QVSlideSwitchView& self, ui::GestureRecognizer& recognizer) {
        if (auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&recognizer)) self.scrollHandlePan(*pan);
      });
  addSubview(rootScrollView_);
  isBuildUI_ = false;
}

// Skips leading spaces and an optional 0x, then takes digits up to the first other character.
// "12G4" gives 0x000012, a short "FFF" gives 0x000FFF, and of eight digits the last six count, so
// "FF112233" gives 0x112233.
ui::Color QVSlideSwitchView::colorFromHexRGB(const std::optional<std::string>& text) {
  if (!text) return ui::Color::black();
  std::size_t i = 0;
  while (i < text->size() && std::isspace(static_cast<unsigned char>((*text)[i]))) ++i;
  if (i + 1 < text->size() && (*text)[i] == '0' && ((*text)[i + 1] == 'x' || (*text)[i + 1] == 'X')) i += 2;
  uint64_t value = 0;
  for (; i < text->size() && std::isxdigit(static_cast<unsigned char>((*text)[i])); ++i) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>((*text)[i])));
    value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    if (value > UINT32_MAX) value = UINT32_MAX;  // a scan that overflows answers the largest value
  }
  return ui::Color::hex(static_cast<uint32_t>(value & 0xffffff));
}

// The page area gets what the strip leaves: in a view 400 high, a height of 60 leaves 340. Buttons
// take their height from the strip when they are created, so this belongs before buildUI.
void QVSlideSwitchView::setTopScrollHeight(double height) {
  topScrollHeight_ = height;
  const ui::Rect b = bounds();
  topScrollView_->setFrame({0, 0, b.width(), height});
  rootScrollView_->setFrame({0, height, b.width(), b.height() - height});
}

void QVSlideSwitchView::setEnableCircularScroll(bool circular) { rootScrollView_->setEnableCircularScroll(circular); }

void QVSlideSwitchView::buildUI() {
  const auto delegate = slideSwitchViewDelegate();
  const std::size_t pages = delegate ? delegate->numberOfTab(*this) : 0;
  // The page area belongs to this view and is handed the closure, so a strong reference in it
  // could keep the view alive for good. Source and delegate are set before the page count, to be
  // in place if the count makes the area ask for pages.
  const std::weak_ptr<QVSlideSwitchView> weakSelf = std::static_pointer_cast<QVSlideSwitchView>(shared_from_this());
  rootScrollView_->setDataSource([weakSelf](std::size_t index) -> std::shared_ptr<ui::ViewController> {
    const auto self = weakSelf.lock();
    return self ? self->controllerAtIndex(index) : nullptr;
  });
  rootScrollView_->setControlDelegate(weakSelf);
  rootScrollView_->setNumberOfPages(pages);
  createNameButtons();
  isBuildUI_ = true;
}

// A missing delegate or screen gives a blank controller, so the result is never null. Being asked
// again for an index replaces the screen kept for it.
std::shared_ptr<ui::ViewController> QVSlideSwitchView::controllerAtIndex(std::size_t index) {
  const auto delegate = slideSwitchViewDelegate();
  auto screen = delegate ? delegate->viewOfTab(*this, index) : nullptr;
  if (!screen) screen = std::make_shared<ui::ViewController>();  // an empty page
  giftPannelsDict_[index] = screen;
  return screen;
}

void QVSlideSwitchView::createNameButtons() {
  shadowImageView_ = std::make_shared<ui::ImageView>();
  shadowImageView_->setImage(shadowImage_);
  topScrollView_->addSubview(shadowImageView_);

  // No titles, no tabs (the width of a tab is the strip's width shared among the titles).
  if (titleArray_.empty()) return;
  const double stripHeight = topScrollView_->bounds().height();
  // Tabs share the strip equally: 4 titles on a width of 320 give buttons 80 wide at 0, 80, 160
  // and 240.
  const double width = topScrollView_->bounds().width() / static_cast<double>(titleArray_.size());
  const std::weak_ptr<QVSlideSwitchView> weakSelf = std::static_pointer_cast<QVSlideSwitchView>(shared_from_this());
  for (std::size_t i = 0; i < titleArray_.size(); ++i) {
    auto button = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    button->setFrame({width * static_cast<double>(i), 0, width, stripHeight});
    button->setTag(kFirstTabTag + static_cast<int>(i));
    button->setTitle(titleArray_[i], ui::ControlStateNormal);
    button->setTitleFont(ui::Font::boldSystemFont(titleFontSize_));
    button->setTitleColor(tabItemNormalColor_, ui::ControlStateNormal);
    button->setTitleColor(tabItemSelectedColor_, ui::ControlStateSelected);
    button->setBackgroundImage(tabItemNormalBackgroundImage_, ui::ControlStateNormal);
    // A selected tab being pressed is in the combined state, which gets the picture too so that
    // the look doesn't change under the finger.
    for (const unsigned state : {unsigned{ui::ControlStateSelected}, unsigned{ui::ControlStateHighlighted},
                                 unsigned{ui::ControlStateHighlighted | ui::ControlStateSelected}}) {
      button->setBackgroundImage(tabItemSelectedBackgroundImage_, state);
    }
    button->setBackgroundColor(ui::Color::clear());
    button->addAction(
        "selectNameButton:",
        [weakSelf](ui::Control& sender) {
          const auto self = weakSelf.lock();
          if (auto* tab = dynamic_cast<ui::Button*>(&sender); self && tab) self->selectNameButton(*tab);
        },
        ui::ControlEventTouchUpInside);
    // The first tab starts out selected, matching the userSelectedChannelID_ that initValues set.
    if (i == 0) {
      button->setSelected(true);
      shadowImageView_->setFrame({0, 0, width, kShadowHeight});
    }
    topScrollView_->addSubview(button);
  }
  // Starts at 1, as gaps stand on the borders between tabs: 4 tabs 80 wide put them at 80, 160 and
  // 240. A picture 20 high on a strip of 44 sits at y 12.
  for (std::size_t i = 1; i < titleArray_.size(); ++i) {
    const ui::Size gapSize = tabItemGapImage_ ? tabItemGapImage_->size() : ui::Size{};
    auto gap = std::make_shared<ui::ImageView>(
        ui::Rect{width * static_cast<double>(i), stripHeight / 2 - gapSize.height / 2, gapSize.width, gapSize.height});
    gap->setImage(tabItemGapImage_);
    gap->setBackgroundColor(ui::Color::clear());
    topScrollView_->addSubview(gap);
  }
}

std::shared_ptr<ui::Button> QVSlideSwitchView::buttonWithTag(int tag) const {
  // Only the tab buttons carry tags, so the strip itself (tag 0) never answers a tab's tag.
  return std::dynamic_pointer_cast<ui::Button>(topScrollView_->viewWithTag(tag));
}

std::shared_ptr<ui::Button> QVSlideSwitchView::tabButton(std::size_t index) const {
  return buttonWithTag(kFirstTabTag + static_cast<int>(index));
}

void QVSlideSwitchView::setButtonTitleWithIndex(std::size_t index, const std::string& title) {
  if (const auto button = tabButton(index)) button->setTitle(title, ui::ControlStateNormal);
}

// Clears the old tab only when the tag differs, so choosing the same tab again leaves it selected.
// Both ways of selecting call this first, so the delegate already sees the new tag.
void QVSlideSwitchView::reselect(ui::Button& button) {
  if (button.tag() != userSelectedChannelID_) {
    if (const auto old = buttonWithTag(userSelectedChannelID_)) old->setSelected(false);
    userSelectedChannelID_ = button.tag();
  }
  button.setSelected(true);
}

void QVSlideSwitchView::moveShadowTo(const ui::Button& button) {
  if (shadowImageView_) shadowImageView_->setFrame({button.frame().x(), 0, button.frame().width(), kShadowHeight});
}

void QVSlideSwitchView::showPageGift(std::size_t index) { rootScrollView_->setPage(index, false); }

void QVSlideSwitchView::selectNameButton(ui::Button& sender) {
  reselect(sender);
  const auto index = static_cast<std::size_t>(sender.tag() - kFirstTabTag);
  const auto self = std::static_pointer_cast<QVSlideSwitchView>(shared_from_this());
  const std::weak_ptr<QVSlideSwitchView> weakSelf = self;
  ui::animate(
      kSelectionSeconds,
      [&] {
        moveShadowTo(sender);
        platform::RunLoop::main().performAfterDelay(self, "showPageGift:", platform::seconds(kShowPageDelaySeconds),
                                                    [index](QVSlideSwitchView& view) { view.showPageGift(index); });
      },
      [weakSelf](bool /*finished*/) {
        const auto view = weakSelf.lock();
        if (!view) return;
        // Told after a tap whether or not the tab changed. The index is read when the animation
        // ends, so if tab 2 was chosen while the bar was still moving to tab 1, both endings can
        // report 2.
        if (const auto delegate = view->slideSwitchViewDelegate()) {
          delegate->didselectSameTab(*view, static_cast<std::size_t>(view->userSelectedChannelID_ - kFirstTabTag));
        }
      });
}

// When didselectTab runs, the tab is selected and the page has been requested, but the bar hasn't
// moved yet.
void QVSlideSwitchView::scrollViewSlideEvent(ui::Button& button, bool animated) {
  reselect(button);
  const auto index = static_cast<std::size_t>(button.tag() - kFirstTabTag);
  rootScrollView_->setPage(index, animated);
  if (const auto delegate = slideSwitchViewDelegate()) delegate->didselectTab(*this, index);
  if (animated) {
    ui::animate(kSelectionSeconds, [&] { moveShadowTo(button); });
  } else {
    moveShadowTo(button);
  }
}

void QVSlideSwitchView::loadTopButtonStateWithIndex(std::size_t index, bool animated) {
  if (const auto button = tabButton(index)) scrollViewSlideEvent(*button, animated);
}

void QVSlideSwitchView::setCurrentIndex(std::size_t index) {
  if (index >= rootScrollView_->numberOfPages()) return;
  // Sets the page without animation first; the call below asks for the same page again and
  // animates the bar. This line also covers a page that has no tab button, for which the call
  // below does nothing.
  rootScrollView_->setPage(index, false);
  loadTopButtonStateWithIndex(index, true);
}

void QVSlideSwitchView::lazyScrollViewDidEndDecelerating(ui::LazyScrollView& view, std::size_t pageIndex) {
  loadTopButtonStateWithIndex(pageIndex, true);
  const auto delegate = slideSwitchViewDelegate();
  if (delegate && delegate->respondsToPanLeftEdge()) return;
  const ui::Point offset = view.contentOffset();
  const auto along = static_cast<long>(view.direction() == ui::LazyScrollDirection::Horizontal ? offset.x : offset.y);
  const auto pageSize = static_cast<long>(view.pageSize());
  // Compares whole points: at a page size of 320 an offset of 640.4 counts as settled, while 700
  // leaves a remainder of 60. The size test prevents a division by zero.
  if (pageSize > 0 && along % pageSize != 0) {
    view.moveByPages(static_cast<long>(pageIndex) + 1, true);
    loadTopButtonStateWithIndex(view.pageIndexByAdding(static_cast<long>(pageIndex) + 1, pageIndex), true);
  }
}

void QVSlideSwitchView::scrollHandlePan(ui::PanGestureRecognizer& pan) {
  const auto delegate = slideSwitchViewDelegate();
  const double pageSize = rootScrollView_->pageSize();
  const std::size_t current = rootScrollView_->currentPage();
  // The delegate hears first, since it may move the drawer whose width is read next. With a page
  // size of 320 the page is held at 640. A lone page counts as the first, so its pans go to
  // panLeftEdge and not to panRightEdge.
  if (current == 0) {
    if (delegate) delegate->panLeftEdge(*this, pan);
    // While the drawer follows the finger the page stays where it rests.
    const auto drawer = ScreenHooks::sideDrawerController();
    if (drawer && drawer->visibleLeftDrawerWidth() > 0) {
      rootScrollView_->setContentOffset(rootScrollView_->createPoint(kRestingPages * pageSize));
    }
  } else if (current + 1 == rootScrollView_->numberOfPages() &&
             rootScrollView_->contentOffset().x >= kRestingPages * pageSize) {
    if (delegate) delegate->panRightEdge(*this, pan);
  }
}
