/*
 * Runs an endless picture carousel in which the content offset is the only input. Both a drag and
 * the timer's animalMoveImage() just move that offset; scrollViewDidScroll() turns an offset at
 * either edge into a new currentPage_, and refreshScrollView() then rebuilds the pages and returns
 * to the middle. The dots and the tap index are derived from currentPage_ as well.
 */
#include "screens/HYCycleScrollView.h"

#include <cmath>
#include <vector>

#include "foundation/KuvSkinManager.h"
#include "foundation/TimerAdditions.h"
#include "platform/MainThread.h"
#include "platform/Timer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "screens/AsyncImageView.h"
#include "screens/PageControl.h"

namespace ui = platform::ui;

namespace {
constexpr char kFrameOverlay[] = "common_banner_frame_figure";
constexpr ui::Color kCurrentDotColor = ui::Color::rgb255(251, 121, 123);
constexpr ui::Color kOtherDotColor = ui::Color::rgb255(255, 255, 255, 0.5);
}  // namespace

// build() is a separate step because it calls shared_from_this(), which needs the owning
// shared_ptr to exist already.
std::shared_ptr<HYCycleScrollView> HYCycleScrollView::make(const ui::Rect& frame, std::vector<std::string> pictures) {
  auto view = std::make_shared<HYCycleScrollView>(Key{}, frame, std::move(pictures));
  view->build();
  return view;
}

// Members initialise in declaration order, so totalPage_ reads the size before imagesArray_ moves
// the vector away. Keep that order in the class.
HYCycleScrollView::HYCycleScrollView(Key, const ui::Rect& frame, std::vector<std::string> pictures)
    : ui::View(frame),
      totalPage_(static_cast<int>(pictures.size())),
      scrollFrame_(frame),
      imagesArray_(std::move(pictures)) {}

HYCycleScrollView::~HYCycleScrollView() { stopTimer(); }

void HYCycleScrollView::build() {
  startTimer();
  const double width = scrollFrame_.size.width;
  const double height = scrollFrame_.size.height;
  scrollView_ = std::make_shared<ui::ScrollView>();
  scrollView_->setFrame({0, 0, width, height});
  scrollView_->setDelegate(std::static_pointer_cast<HYCycleScrollView>(shared_from_this()));
  scrollView_->setBackgroundColor(ui::Color::clear());
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setPagingEnabled(true);
  // Two pictures also get three pages: on page 1 the slots show pictures 2, 1, 2.
  scrollView_->setContentSize({(totalPage_ >= 2 ? 3 : 1) * width, height});
  addSubview(scrollView_);

  pageControl_ =
      PageControl::withFrame({scrollFrame_.origin.x, height - kPageControlBottom, width, kPageControlHeight});
  // Replaces the x given above: a control 100 wide lands at 160 - 50 = 110.
  auto centred = pageControl_->frame();
  centred.origin.x = kPageControlCentreX - centred.size.width / 2;
  pageControl_->setFrame(centred);
  pageControl_->setUserInteractionEnabled(false);
  pageControl_->setDotColorCurrentPage(kCurrentDotColor);
  pageControl_->setDotColorOtherPage(kOtherDotColor);
  pageControl_->setNumberOfPages(totalPage_);
  pageControl_->setHidden(totalPage_ <= 1);
  addSubview(pageControl_);

  refreshScrollView();
}

// Scheduled paused; with more than one picture the first turn comes 5 s later.
void HYCycleScrollView::startTimer() {
  const std::weak_ptr<HYCycleScrollView> weak = std::static_pointer_cast<HYCycleScrollView>(shared_from_this());
  animationTimer_ = platform::Timer::scheduledTimer(
      platform::seconds(kTurnSeconds), true,
      [weak] {
        if (const auto self = weak.lock()) self->animalMoveImage();
      },
      this);
  pauseTimer(animationTimer_);
  if (totalPage_ > 1) resumeTimerAfterTimeInterval(animationTimer_, kTurnSeconds);
}

// The cleared pointer tells didMoveToWindow() to schedule a new timer, and makes a second call,
// such as the destructor's, do nothing.
void HYCycleScrollView::stopTimer() {
  if (animationTimer_) animationTimer_->invalidate();
  animationTimer_.reset();
}

// Before the first window the timer from build() is left alone; wasInWindow_ tells that state from
// having left a window.
void HYCycleScrollView::didMoveToWindow() {
  if (!window()) {
    if (wasInWindow_) stopTimer();
    return;
  }
  wasInWindow_ = true;
  if (!animationTimer_) startTimer();
}

double HYCycleScrollView::pageWidth() const { return scrollView_ ? scrollView_->bounds().size.width : 0; }

// With 4 pictures, 0 gives 4 and 5 gives 1. Only one step past either end is wrapped.
int HYCycleScrollView::validPageValue(int page) const {
  if (page == 0) return totalPage_;
  if (page == totalPage_ + 1) return 1;
  return page;
}

void HYCycleScrollView::refreshScrollView() {
  // Walks a copy, since removing a child changes the scroll view's own list.
  for (const auto& child : std::vector(scrollView_->subviews())) child->removeFromSuperview();
  const double width = pageWidth();
  if (totalPage_ == 1) {
    if (placeHolderImage_) {
      auto holder = std::make_shared<ui::ImageView>(kPictureFrame);
      holder->setImage(placeHolderImage_);
      scrollView_->addSubview(holder);
    }
    addPicture(imagesArray_.front(), width);
  } else if (totalPage_ >= 2) {
    // Pages count from 1 and the array from 0, hence the outer - 1. With 4 pictures and
    // currentPage_ 1 the slots take indices 3, 0 and 1.
    currentImagesArray_ = {imagesArray_[static_cast<size_t>(validPageValue(currentPage_ - 1) - 1)],
                           imagesArray_[static_cast<size_t>(currentPage_ - 1)],
                           imagesArray_[static_cast<size_t>(validPageValue(currentPage_ + 1) - 1)]};
    for (size_t slot = 0; slot < currentImagesArray_.size(); ++slot) {
      const double x = static_cast<double>(slot) * width;
      if (placeHolderImage_) {
        auto holder = std::make_shared<ui::ImageView>(kPictureFrame.offsetBy(x, 0));
        holder->setImage(placeHolderImage_);
        scrollView_->addSubview(holder);
      }
      addPicture(currentImagesArray_[slot], x);
    }
  }
  // The middle lies strictly between the two limits in scrollViewDidScroll(), so a callback caused
  // by this line starts no further rebuild.
  scrollView_->setContentOffset({width, 0});
}

// The picture, tappable, under the banner's frame overlay.
void HYCycleScrollView::addPicture(const std::string& url, double pageX) {
  const auto frame = kPictureFrame.offsetBy(pageX, 0);
  auto picture = std::make_shared<AsyncImageView>(frame);
  picture->loadImageByImageViewWithUrl(url, true, true);
  picture->setUserInteractionEnabled(true);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget(std::static_pointer_cast<HYCycleScrollView>(shared_from_this()),
                 [](HYCycleScrollView& self, ui::GestureRecognizer&) { self.handleTap(); });
  picture->addGestureRecognizer(tap);
  scrollView_->addSubview(picture);
  auto overlay = std::make_shared<ui::ImageView>(frame);
  overlay->setImage(KuvSkinManager::sharedManager().imageNamed(kFrameOverlay));
  // The overlay lies above the picture, so it must let touches through to the tap recogniser.
  overlay->setUserInteractionEnabled(false);
  scrollView_->addSubview(overlay);
}

void HYCycleScrollView::scrollViewDidScroll(ui::ScrollView& scrollView) {
  const double width = pageWidth();
  // At a width of 320, 640 or more turns forward and 0 or less turns back. Truncation makes 0.6
  // count as 0.
  const double x = std::trunc(scrollView.contentOffset().x);
  // Without the width check, a zero width would meet this condition at offset 0, and so would the
  // offset each rebuild sets.
  if (width > 0 && x >= 2 * width) {
    currentPage_ = validPageValue(currentPage_ + 1);
    refreshScrollView();
  } else if (width > 0 && x <= 0) {
    currentPage_ = validPageValue(currentPage_ - 1);
    refreshScrollView();
  }
  // The scroll view gets its delegate before build() makes the page control, so the pointer may
  // still be null here.
  if (pageControl_) pageControl_->setCurrentPage(currentPage_ - 1);
}

void HYCycleScrollView::scrollViewWillBeginDragging(ui::ScrollView& /*scrollView*/) { pauseTimer(animationTimer_); }

void HYCycleScrollView::scrollViewDidEndDragging(ui::ScrollView& /*scrollView*/, bool /*decelerate*/) {
  resumeTimerAfterTimeInterval(animationTimer_, kTurnSeconds);
}

void HYCycleScrollView::scrollViewDidEndDecelerating(ui::ScrollView& scrollView) {
  scrollView.setContentOffset({pageWidth(), 0});
}

void HYCycleScrollView::animalMoveImage() {
  const double width = pageWidth();
  // An offset left between pages, say 350 at a width of 320, goes back to 320 first, so the
  // animated step ends at 640, where scrollViewDidScroll() turns the page.
  if (totalPage_ >= 2 && scrollView_->contentOffset().x != width) scrollView_->setContentOffset({width, 0});
  scrollView_->setContentOffset({scrollView_->contentOffset().x + width, 0}, true);
}

// Every picture shares this handler, so the index comes from currentPage_, not from the view that
// was tapped.
void HYCycleScrollView::handleTap() {
  if (const auto delegate = delegate_.lock()) delegate->didSelectImageView(currentPage_ - 1);
}
