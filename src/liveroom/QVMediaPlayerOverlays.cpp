// The video area's overlays (built once per page, then only brought to the front) and arrows.
#include "foundation/KuvSkinManager.h"
#include "liveroom/QVLiveManager.h"
#include "liveroom/QVLiveVideoViewController.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

namespace {

constexpr char kStartingImage[] = "live_beginning@2x.png";
constexpr char kNoMicUserImage[] = "live_closebg@2x.png";
// The starting overlay uses this picture too, so the two look the same on screen and only their
// tags tell them apart.
constexpr char kRetryImage[] = "live_beginning@2x.png";
constexpr char kOnlyAudioImage[] = "live_onlyaudio@2x.png";
constexpr ui::Color kOverlayGrey = ui::Color::rgb255(40, 40, 40);

constexpr ui::Rect kLeftArrowFrame{0, 78, 28, 52};
// 292 + 28 = 320, so this arrow ends at x = 320 while the left one starts at x = 0; both span y
// from 78 to 130.
constexpr ui::Rect kRightArrowFrame{292, 78, 28, 52};

ui::ImageRef packageImage(const std::string& name) { return KuvSkinManager::sharedManager().imageNamed(name); }

}  // namespace

// Runs from viewDidLoad. The page controllers outlive an unload of the area's view, so each page
// is emptied first; a second run would otherwise stack a second set of overlays with the same
// tags. Emptying also takes a video view off its page until addVideoViewOnTop puts it back.
void QVMediaPlayerViewController::initStateViews() {
  for (std::size_t page = 0; page < kSlotCount; ++page) {
    const auto pageView = controllerAtIndex(page)->view();
    pageView->removeAllSubviews();
    addAllStatusViewInParentView(*pageView);
  }
}

// Bottom to top; the retry overlay ends on top, so a page shows it until an event raises another.
void QVMediaPlayerViewController::addAllStatusViewInParentView(ui::View& page) {
  auto black = createBackgroundView(kBlackViewTag);
  black->setBackgroundColor(ui::Color::black());
  page.addSubview(black);
  // Shares its picture with the no-media overlay below; the separate tags let showOverlay raise
  // either one.
  page.addSubview(overlayFilledWithImage(kNoVideoViewTag, kOnlyAudioImage));
  page.addSubview(overlayWithCentredImage(kStartingViewTag, kStartingImage));
  page.addSubview(overlayWithCentredImage(kNoMicUserViewTag, kNoMicUserImage));
  page.addSubview(overlayFilledWithImage(kNoMediaViewTag, kOnlyAudioImage));
  page.addSubview(overlayWithCentredImage(kRetryViewTag, kRetryImage));
}

// The tag is the only handle on an overlay: nothing keeps a pointer to it, and showOverlay looks
// it up on the page by this number.
std::shared_ptr<ui::View> QVMediaPlayerViewController::createBackgroundView(int tag) const {
  auto overlay = std::make_shared<ui::View>(ui::Rect{0, 0, kPageWidth, kPageHeight});
  overlay->setTag(tag);
  overlay->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight |
                               ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleTopMargin);
  return overlay;
}

// Grey, with the picture in a 163 x 142 image view centred on the area's size.
std::shared_ptr<ui::View> QVMediaPlayerViewController::overlayWithCentredImage(int tag,
                                                                               const std::string& imageName) const {
  auto overlay = createBackgroundView(tag);
  overlay->setBackgroundColor(kOverlayGrey);
  const auto area = viewIfLoaded();
  // viewIfLoaded gives the size without forcing the area's view to load; with no view yet, the
  // nominal page size stands in.
  const ui::Size size = area ? area->bounds().size : ui::Size{kPageWidth, kPageHeight};
  // Worked out once, when the overlay is built: in an area 320 wide the picture starts at (320 -
  // 163) / 2 = 78.5.
  auto image = std::make_shared<ui::ImageView>(ui::Rect{(size.width - kCentredImageWidth) / 2,
                                                        (size.height - kCentredImageHeight) / 2, kCentredImageWidth,
                                                        kCentredImageHeight});
  image->setImage(packageImage(imageName));
  overlay->addSubview(image);
  return overlay;
}

std::shared_ptr<ui::View> QVMediaPlayerViewController::overlayFilledWithImage(int tag,
                                                                              const std::string& imageName) const {
  auto overlay = createBackgroundView(tag);
  auto image = std::make_shared<ui::ImageView>(overlay->bounds());
  // The picture takes the overlay's bounds now and then stretches with it, unlike the fixed-size
  // centred picture.
  image->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
  image->setImage(packageImage(imageName));
  overlay->addSubview(image);
  return overlay;
}

// ---- Showing ------------------------------------------------------------------------------------

void QVMediaPlayerViewController::showCurrentViewInParentView(int32_t micIndex, int32_t playStatus) {
  // Brings a page back to a status stored earlier; didNeedRecoverPlay uses it. A status without a
  // case here leaves the page as it is. The retry and no-media overlays are shown without storing
  // a status, so they cannot be restored this way.
  switch (playStatus) {
    case kMicPlayStatusEmpty:
      // Also rewrites the stored status, from empty to no performer.
      showOverlay(micIndex, kNoMicUserViewTag, kMicPlayStatusNoPerformer);
      break;
    case kMicPlayStatusReady:
      showOverlay(micIndex, kStartingViewTag, std::nullopt);
      break;
    case kMicPlayStatusNoVideo:
      showOverlay(micIndex, kNoVideoViewTag, kMicPlayStatusNoVideo);
      break;
    case kMicPlayStatusVideoShown:
      showPlayingViewInParentView(micIndex);
      break;
    default:
      break;
  }
}

// An index outside the slots changes neither the page nor the stored status. Without a playStatus
// only the picture changes, and the manager keeps the status it had.
void QVMediaPlayerViewController::showOverlay(int32_t micIndex, int tag, std::optional<int32_t> playStatus) {
  const auto page = getVideoBackgroundViewInMicIndex(micIndex);
  if (!page) return;
  if (const auto overlay = page->viewWithTag(tag)) page->bringSubviewToFront(overlay.get());
  // The slot is read back from the tag that controllerAtIndex gave the page: with a base of 1000,
  // tag 1002 means slot 2.
  if (playStatus) manager_->setMicPlayStatus(*playStatus, page->tag() - kPageTagBase);
}

// The slot's video comes to the front, over the black backdrop when it does not fill the page.
// The video is the engine's view (tag 2200) or any view the page holds with a tag below 1000.
void QVMediaPlayerViewController::showPlayingViewInParentView(int32_t micIndex) {
  const auto page = getVideoBackgroundViewInMicIndex(micIndex);
  if (!page) return;
  std::shared_ptr<ui::View> video;
  // The first match wins. Any other view put on a page therefore needs a tag of at least
  // kPageTagBase that is not kVideoViewTag, or it could be taken for the video.
  for (const auto& subview : page->subviews()) {
    if (subview->tag() < kPageTagBase || subview->tag() == kVideoViewTag) {
      video = subview;
      break;
    }
  }
  if (video) {
    // The backdrop has to be raised before the video; in the other order it would cover it. It
    // hides the overlays that would otherwise show around a smaller video.
    if (video->bounds() != page->bounds()) {
      if (const auto black = page->viewWithTag(kBlackViewTag)) page->bringSubviewToFront(black.get());
    }
    page->bringSubviewToFront(video.get());
  }
  manager_->setMicPlayStatus(kMicPlayStatusVideoShown, page->tag() - kPageTagBase);
}

// ---- Arrows -------------------------------------------------------------------------------------

void QVMediaPlayerViewController::makeArrowButtons() {
  // Called by setGuideArrowsShowed when an arrow is missing, at first use or after an unload.
  // shared_from_this needs the area to be owned by a shared_ptr, which create() sees to.
  const auto self = std::static_pointer_cast<QVMediaPlayerViewController>(shared_from_this());
  buttonLeftArrow_ = std::make_shared<ui::Button>(kLeftArrowFrame);
  buttonLeftArrow_->setImage(packageImage("live_leftnormal@2x.png"), ui::ControlStateNormal);
  buttonLeftArrow_->setImage(packageImage("live_lefthighlighted@2x.png"), ui::ControlStateHighlighted);
  buttonLeftArrow_->addTarget(self, "onClickedLeftArrow", &QVMediaPlayerViewController::onClickedLeftArrow,
                              ui::ControlEventTouchUpInside);
  buttonRightArrow_ = std::make_shared<ui::Button>(kRightArrowFrame);
  buttonRightArrow_->setImage(packageImage("live_rightnormal@2x.png"), ui::ControlStateNormal);
  buttonRightArrow_->setImage(packageImage("live_righthighlighted@2x.png"), ui::ControlStateHighlighted);
  buttonRightArrow_->addTarget(self, "onClickedRightArrow", &QVMediaPlayerViewController::onClickedRightArrow,
                               ui::ControlEventTouchUpInside);
  // The arrows go on the area's own view and not on a page, so they stay in place while the pages
  // move beneath them.
  view()->addSubview(buttonLeftArrow_);
  view()->addSubview(buttonRightArrow_);
}
