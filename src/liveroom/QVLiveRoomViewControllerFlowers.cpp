// The flower send view over the video area and the flight of a sent flower.
#include "liveroom/QVLiveRoomViewController.h"
#include "liveroom/QVMediaPlayerViewController.h"
#include "platform/ui/Graphics.h"

namespace ui = platform::ui;

namespace {

// The flower send view's place in the video area, lower right.
constexpr ui::Rect kFlowerSendViewFrame{220, 190, 92, 45};
// A sent flower flies from the send view up to the middle of the video.
constexpr double kFlowerSide = 64;
constexpr ui::Point kFlowerStart{300, 250};
constexpr ui::Point kFlowerEnd{160, 125};
constexpr char kFlowerImage[] = "live_flower@2x";

}  // namespace

// Made once; every new video area takes it over.
void QVLiveRoomViewController::addFlowerSendView() {
  if (!flowerSendViewController_) {
    flowerSendViewController_ = makePanel(context_->panels->flowerSendPanel, context_);
    if (!flowerSendViewController_) return;
    flowerSendViewController_->setDelegate(weakSelf());
    flowerSendViewController_->view()->setFrame(kFlowerSendViewFrame);
    flowerSendViewController_->hidenFlowerView();
  }
  if (!mediaViewController_) return;
  const auto videoArea = mediaViewController_->view();
  videoArea->addSubview(flowerSendViewController_->view());
  videoArea->bringSubviewToFront(flowerSendViewController_->view().get());
}

bool QVLiveRoomViewController::presentAnimationRecieveSendFlower() {
  startSendAnimationWithImage(ui::Image::named(kFlowerImage));
  return true;
}

bool QVLiveRoomViewController::sendingflowerNumberInfomationWithTips(const std::string& text) {
  showAutoDismissTextAlert(text);
  return true;
}

void QVLiveRoomViewController::startSendAnimationWithImage(const ui::ImageRef& image) {
  if (!isViewLoaded()) return;
  auto flower = makePanel(context_->panels->flowerImageView, image, ui::Size{kFlowerSide, kFlowerSide});
  if (!flower) return;
  flower->setDelegate(weakSelf());
  flower->setStartPoint(kFlowerStart);
  flower->setEndPoint(kFlowerEnd);
  flower->setCenter(kFlowerStart);
  flower->setAlpha(0);
  view()->addSubview(flower);
  flower->startAnimating();
}

void QVLiveRoomViewController::flowerAnimationDidFinished() {
  if (flowerSendViewController_) flowerSendViewController_->setIsFlowerAnimating(false);
}
