/*
 * Plays a looping set of pictures in a child image view and swaps the whole set when a finger goes
 * down or lifts. The image view is built once by initBaseData and kept, so a change of
 * isHighlight_ shows only after reloadGifAnimation has thrown it away and built another.
 * isAnimating_ guards start and stop against repeated calls.
 */
#include "shell/home/QVAnimationView.h"

#include "foundation/KuvSkinManager.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

QVAnimationView::QVAnimationView() : QVAnimationView(ui::Rect{}) {}

QVAnimationView::QVAnimationView(const ui::Rect& frame) : View(frame) { setBackgroundColor(ui::Color::clear()); }

QVAnimationView::~QVAnimationView() {
  if (isAnimating_ && animationImgView_) animationImgView_->stopAnimating();
}

// The names count from 1: lit, the three are Index_liveGif1_highlight to Index_liveGif3_highlight;
// unlit, they lack the suffix.
std::vector<std::string> QVAnimationView::frameNames() const {
  std::vector<std::string> names;
  for (int i = 1; i <= kFrames; ++i) {
    names.push_back("Index_liveGif" + std::to_string(i) + (isHighlight_ ? "_highlight" : ""));
  }
  return names;
}

void QVAnimationView::initBaseData() {
  // An existing image view keeps the frames it was given, whatever isHighlight_ says now.
  if (animationImgView_) return;
  animationImgView_ = std::make_shared<ui::ImageView>(bounds());
  std::vector<ui::ImageRef> frames;
  for (const auto& name : frameNames()) {
    // A missing picture is left out.
    if (auto image = KuvSkinManager::sharedManager().imageNamed(name)) frames.push_back(std::move(image));
  }
  animationImgView_->setAnimationImages(std::move(frames));
  animationImgView_->setAnimationDuration(kCycleSeconds);
  addSubview(animationImgView_);
}

void QVAnimationView::startAnimating() {
  if (isAnimating_) return;
  initBaseData();
  isAnimating_ = true;
  animationImgView_->startAnimating();
}

void QVAnimationView::stopAnimating() {
  if (!isAnimating_) return;
  isAnimating_ = false;
  if (animationImgView_) animationImgView_->stopAnimating();
}

void QVAnimationView::reloadGifAnimation() {
  // Stopping first clears isAnimating_; otherwise startAnimating below would return early and
  // leave the new image view still.
  stopAnimating();
  if (animationImgView_) animationImgView_->removeFromSuperview();
  animationImgView_ = nullptr;
  initBaseData();
  startAnimating();
}

void QVAnimationView::tagAnimationView() {
  if (const auto delegate = delegate_.lock()) delegate->clickOnQVAnimationView();
}

void QVAnimationView::createGesture() {
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // The handler reaches the view through the target it is given and captures nothing, so the
  // recogniser's callback adds no owning reference of its own.
  tap->addTarget(std::static_pointer_cast<QVAnimationView>(shared_from_this()),
                 [](QVAnimationView& self, ui::GestureRecognizer&) { self.tagAnimationView(); });
  addGestureRecognizer(tap);
}

void QVAnimationView::touchesBegan(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) {
  // The flag must change before the reload, because frameNames reads it while the new frames are
  // gathered.
  isHighlight_ = true;
  reloadGifAnimation();
  tagAnimationView();
}

void QVAnimationView::touchesEnded(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) {
  isHighlight_ = false;
  reloadGifAnimation();
}

void QVAnimationView::touchesCancelled(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) {
  // A touch the system takes away gets no touchesEnded, so the marker is unlit here too.
  isHighlight_ = false;
  reloadGifAnimation();
}
