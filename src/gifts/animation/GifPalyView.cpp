/*
 * Plays one GIF file at a time: it is read and checked, slides in from the right showing its first
 * frame, runs through its frames once, and slides out to the left. Each stage starts the next from
 * its completion callback, and finish tells the delegate at the end. A file that cannot be played
 * skips the stages but still reaches finish, so a queue waiting on this view is not left hanging.
 * The frames, delays and total time loaded at the start are shared by the later stages.
 */
#include "gifts/animation/GifPalyView.h"

#include <fstream>
#include <iterator>

#include "gifts/animation/AnimationStep.h"
#include "platform/RunLoop.h"
#include "platform/graphics/GifLayout.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"

namespace ui = platform::ui;

// The view itself starts with an empty frame; the area to play in is kept apart in vFrame_, and a
// real frame is set for each GIF from its size.
GifPalyView::GifPalyView(const ui::Rect& frame) : ui::View(ui::Rect{}), vFrame_(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
}

double GifPalyView::getGifAnimationTimeWithRecourcePath(const std::string& path) {
  // Emptied first, so that a failed load leaves nothing of the previous GIF. A return of 0 covers
  // a missing, oversized or undecodable file as well as a GIF whose delays add up to 0.
  frames_.clear();
  frameDelayTimes_.clear();
  totalTime_ = 0;
  width_ = height_ = 0;
  if (path.empty()) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  std::vector<uint8_t> bytes;
  bytes.reserve(4096);
  char chunk[4096];
  // The last, short read fails the stream but still delivers bytes, hence the gcount test. A file
  // of 5000 bytes comes as 4096 and then 904, and the next read gives 0 and ends the loop.
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    bytes.insert(bytes.end(), chunk, chunk + in.gcount());
    if (bytes.size() > kMaxFileBytes) return 0;
  }
  // The frames and their size are counted before a pixel is decoded.
  const auto layout = ui::GifLayout::of(bytes);
  if (!layout || layout->frames < 1 || layout->frames > kMaxFrames ||
      int64_t{layout->width} * layout->height * layout->frames > kMaxPixels) {
    return 0;
  }
  const auto image = ui::Image::fromData(bytes);
  if (!image) return 0;
  // A GIF of one frame keeps that frame and its delay too; a picture without frames has no delay.
  frames_ = image->frames().empty() ? std::vector<ui::ImageRef>{image} : image->frames();
  frameDelayTimes_ = image->frameDelays();
  // Makes both lists equally long, padding missing delays with 0, since startFrames reads them
  // with one index.
  frameDelayTimes_.resize(frames_.size(), 0);
  for (const double delay : frameDelayTimes_) totalTime_ += delay;
  width_ = static_cast<double>(frames_.back()->pixelWidth());
  height_ = static_cast<double>(frames_.back()->pixelHeight());
  return totalTime_;
}

void GifPalyView::playGifAnimationWithPath(const std::string& path) {
  if (getGifAnimationTimeWithRecourcePath(path) <= 0 || frames_.empty()) {
    // Nothing to play: done at once, on a later turn, as a finished play would be.
    platform::RunLoop::main().performAfterDelay(std::static_pointer_cast<GifPalyView>(shared_from_this()),
                                                "gifPalyCompleted", platform::Duration::zero(),
                                                [](GifPalyView& self) { self.finish(); });
    return;
  }
  const double w = width_ * kScale;
  const double h = height_ * kScale;
  const double W = vFrame_.width();
  const double H = vFrame_.height();
  const double y = H / 2 - h / 2 + kBelowCentre;
  // Starts one full width to the right of the centred place. With an area 400 wide and a GIF shown
  // 200 wide, x goes from 500 to 100, and slideOut takes it on to -300.
  setFrame({W + (W / 2 - w / 2), y, w, h});
  setContents(frames_.front());
  auto slideIn = animationStep("gifSlideIn", kSlideSeconds);
  slideIn.completion = [weak = std::weak_ptr(std::static_pointer_cast<GifPalyView>(shared_from_this()))](bool) {
    if (auto self = weak.lock()) self->startFrames();
  };
  ui::animate(slideIn, [&] { setFrame({W / 2 - w / 2, y, w, h}); });
}

void GifPalyView::startFrames() {
  auto animation = std::make_shared<ui::KeyframeAnimation>(ui::keypath::kContents);
  double elapsed = 0;
  for (size_t i = 0; i < frames_.size(); ++i) {
    animation->values.emplace_back(frames_[i]);
    elapsed += frameDelayTimes_[i];
    // Single precision, as the frame animation's key times are.
    animation->keyTimes.push_back(static_cast<float>(elapsed / totalTime_));
  }
  animation->calculationMode = ui::KeyframeAnimation::CalculationMode::Discrete;
  animation->duration = totalTime_;
  // The flag passed in is ignored: the view slides out whether the frames ran to their end or were
  // stopped early.
  animation->onStop = [weak = std::weak_ptr(std::static_pointer_cast<GifPalyView>(shared_from_this()))](bool) {
    if (auto self = weak.lock()) self->slideOut();
  };
  addAnimation(animation, kAnimationKey);
}

void GifPalyView::slideOut() {
  const ui::Rect at = frame();
  const double W = vFrame_.width();
  auto out = animationStep("gifSlideOut", kSlideSeconds);
  out.completion = [weak = std::weak_ptr(std::static_pointer_cast<GifPalyView>(shared_from_this()))](bool) {
    auto self = weak.lock();
    if (!self) return;
    // Animations are removed before the delegate is told, because it may start the next GIF on
    // this view at once and a later removal would take away that GIF's slide as well.
    self->stopGif();
    self->finish();
  };
  ui::animate(out, [&] { setFrame({W / 2 - at.width() / 2 - W, at.y(), at.width(), at.height()}); });
}

void GifPalyView::stopGif() { removeAllAnimations(); }

void GifPalyView::finish() {
  // With the delegate gone the play simply ends and nobody is told.
  if (auto delegate = delegate_.lock()) delegate->gifPalyCompleteDelegate();
}
