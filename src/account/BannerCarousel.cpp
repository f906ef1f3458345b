/*
 * Lays banner pages side by side in a pager, turns them on a repeating timer and reports the shown
 * page when tapped. The timer and tap handlers hold only weak references, so neither keeps the
 * carousel alive; turning needs at least two pages, a tap at least one.
 */
#include "account/BannerCarousel.h"

#include "platform/Timer.h"
#include "platform/ui/Control.h"
#include "platform/ui/HorizontalPager.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

// start() needs shared_from_this(), which does not work inside the constructor, so a carousel
// built without make() neither turns by itself nor answers taps.
std::shared_ptr<BannerCarousel> BannerCarousel::make(const ui::Rect& frame, double pageSeconds) {
  auto carousel = std::make_shared<BannerCarousel>(frame, pageSeconds);
  carousel->start();
  return carousel;
}

BannerCarousel::BannerCarousel(const ui::Rect& frame, double pageSeconds)
    : ui::View(frame), pageSeconds_(pageSeconds), pager_(std::make_shared<ui::HorizontalPager>(bounds())) {
  addSubview(pager_);
}

BannerCarousel::~BannerCarousel() {
  if (timer_) timer_->invalidate();
}

void BannerCarousel::start() {
  const std::weak_ptr<BannerCarousel> weak = std::static_pointer_cast<BannerCarousel>(shared_from_this());
  timer_ = platform::Timer::scheduledTimer(platform::seconds(pageSeconds_), true, [weak] {
    const auto self = weak.lock();
    if (self && self->pageCount() > 1) self->pager_->turnForward(true, true);
  });
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // A control laid over the pages (a close button) keeps its own taps.
  tap->setCancelsTouchesInView(false);
  tap->addAction(this, [weak](ui::GestureRecognizer& g) {
    const auto self = weak.lock();
    if (!self || !self->tapAction_ || self->pageCount() == 0) return;
    const auto at = g.locationInView(self.get());
    for (const auto& child : self->subviews()) {
      // Only direct subviews are checked; a tap inside a control's frame is left to that control.
      if (dynamic_cast<ui::Control*>(child.get()) && child->frame().contains(at)) return;
    }
    self->tapAction_(self->currentPage());
  });
  addGestureRecognizer(tap);
}

void BannerCarousel::setPages(std::vector<std::shared_ptr<ui::View>> pages) {
  for (const auto& page : pages_) page->removeFromSuperview();
  pages_ = std::move(pages);
  const double width = bounds().size.width;
  for (size_t i = 0; i < pages_.size(); ++i) {
    auto frame = pages_[i]->frame();
    // Page i starts at i times the width: with a width of 320, page 2 sits at x 640. Each page
    // keeps its own size.
    frame.origin = {static_cast<double>(i) * width, 0};
    pages_[i]->setFrame(frame);
    pager_->addSubview(pages_[i]);
  }
  pager_->setNumberOfPages(pageCount());
}

int BannerCarousel::currentPage() const { return pager_->currentPage(); }
