/*
 * Draws a shape as a chain of stars that turn into small gift pictures. A play picks the shape by
 * count and parses its file; the parser calls back paseXMLFinish, which copies the points and
 * queues star 0. Each lit star starts the next one and schedules its own removal, and the removal
 * leads to a picture at the same point. The picture of the last point fades the stage, after which
 * the delegate is told. A count without a shape goes straight to that fade, and a failed file
 * skips it.
 */
#include "gifts/animation/PuzzlePlayView.h"

#include <cmath>

#include "gifts/animation/AnimationStep.h"
#include "platform/Bundle.h"
#include "platform/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

namespace {

constexpr char kShapeFolder[] = "QVAnimationXML.bundle/";
constexpr char kStarPicture[] = "live_gift_star.png";
constexpr char kForeverPicture[] = "live_gift_Forever.png";
// The last four points of "x9999", in order: 天 长 地 久.
constexpr const char* kCharacterPictures[] = {"live_gift_tian_9999.png", "live_gift_chang_9999.png",
                                              "live_gift_di_9999.png", "live_gift_jiu_9999.png"};
constexpr ui::Size kForeverSize{59, 31};
constexpr ui::Size kCharacterSize{30, 40};

ui::Rect centredAt(ui::Point p, ui::Size size) {
  return {p.x - size.width / 2, p.y - size.height / 2, size.width, size.height};
}

}  // namespace

PuzzlePlayView::PuzzlePlayView(const ui::Rect& frame) : ui::View(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
  setBackgroundColor(ui::Color::clear());
}

std::shared_ptr<PuzzlePlayView> PuzzlePlayView::self() {
  // Needs a view already owned by a shared_ptr, so it cannot be used from the constructor.
  return std::static_pointer_cast<PuzzlePlayView>(shared_from_this());
}

std::optional<std::string> PuzzlePlayView::shapeNameForCount(int count) {
  switch (count) {
    case 33:
    case 66:
    case 99:
      return "x99";
    case 188:
    case 521:
    case 999:
    case 1314:
    case 6666:
    case 9999:
      return "x" + std::to_string(count);
    default:
      return std::nullopt;
  }
}

// A shape of 100 points gives 0.6 s, so the more points there are, the longer each star stays lit.
double PuzzlePlayView::removalDelayFor(std::size_t points) {
  // n x 0.06 x 0.1 s, in single precision as the original engine computed it.
  return static_cast<float>(static_cast<float>(points) * 0.06F * 0.1F);
}

// Spent twice per star, once growing and once shrinking: 50 points at 0.03 s take about 3 s to
// light.
double PuzzlePlayView::starStepFor(const std::string& shape) {
  if (shape == "x9999") return 0.01;
  if (shape == "x999") return 0.015;
  return 0.03;
}

double PuzzlePlayView::giftStepFor(const std::string& shape) {
  if (shape == "x9999") return 0.02;
  if (shape == "x999") return 0.04;
  return 0.08;
}

// The step receives the view as an argument, so the steps passed in need not capture it.
void PuzzlePlayView::after(double seconds, const char* name, std::function<void(PuzzlePlayView&)> step) {
  platform::RunLoop::main().performAfterDelay(self(), name, platform::seconds(seconds), std::move(step));
}

void PuzzlePlayView::playPuzzleAnimationWithPath(const std::string& path, int giftCount) {
  if (!xmlPaserHelper_) {
    xmlPaserHelper_ = std::make_unique<GiftXMLPaserHelper>();
    xmlPaserHelper_->setDelegate(this);
  }
  // The stage is dropped at the end of each play, so the next one builds its own here; the helper
  // above is kept.
  if (!puzzleView_) {
    puzzleView_ = std::make_shared<ui::View>(bounds());
    puzzleView_->setOpaque(false);
    puzzleView_->setBackgroundColor(ui::Color::clear());
    puzzleView_->setUserInteractionEnabled(false);
    addSubview(puzzleView_);
  }
  puzzleFilePath_ = path;
  giftImage_ = ui::Image::fromFile(path);  // decoded once for every point of the play
  xmlString_ = shapeNameForCount(giftCount);
  // Emptied before parsing, so that the test for an empty list below cannot be misled by the
  // points of an earlier play.
  puzzleGiftPointsData_.clear();
  if (!xmlString_) {
    stopPuzzleAnimation();
    return;
  }
  const auto file = platform::Bundle::mainBundle().pathForResource(kShapeFolder + *xmlString_, "xml");
  // The helper calls paseXMLFinish at the document's end, which starts the stars.
  if (!file || !xmlPaserHelper_->paseXMLFileWithPath(file->string()) || puzzleGiftPointsData_.empty()) {
    endAtOnce();
  }
}

void PuzzlePlayView::paseXMLFinish() {
  puzzleGiftPointsData_ = xmlPaserHelper_->modellingPointsData();
  if (puzzleGiftPointsData_.empty()) return;  // the caller ends the play at once
  // On a later turn: the reader is still unwinding.
  after(0, "displayStars", [](PuzzlePlayView& v) { v.displayStarsWithIndex(0); });
}

void PuzzlePlayView::displayStarsWithIndex(int i) {
  const int n = points();
  // A stage that is gone means the play has ended, and a delayed call that comes late stops the
  // chain here.
  if (i < 0 || i >= n || !puzzleView_) return;
  const std::string& shape = *xmlString_;
  const double removal = removalDelayFor(puzzleGiftPointsData_.size());
  // The tag carries the index: star 7 gets 107, and removeStarWithTag subtracts the base to get 7
  // back.
  const int tag = kStarTagBase + i;
  // Captures by reference because it is used only within this call; the delayed step inside copies
  // the tag, as it runs later.
  const auto removeLater = [&] {
    after(removal, "removeStar", [tag](PuzzlePlayView& v) { v.removeStarWithTag(tag); });
  };
  // The last point of "x999" gets no star. Its removal is scheduled all the same, finds no star
  // and goes straight on to the "Forever" picture.
  if (shape == "x999" && i == n - 1) {
    removeLater();
    return;
  }
  // With 100 points, indices 95 to 99 get no star and follow each other every 0.06 s. Index 95
  // shows the ordinary gift picture, 96 to 99 the four characters.
  if (shape == "x9999" && i >= n - kTailPoints) {
    removeLater();
    if (i < n - 1) after(kTailStepSeconds, "displayStars", [i](PuzzlePlayView& v) { v.displayStarsWithIndex(i + 1); });
    return;
  }
  const ui::Point p = puzzleGiftPointsData_[static_cast<size_t>(i)].point;
  auto star = std::make_shared<ui::ImageView>(centredAt(p, {kStarSize, kStarSize}));
  star->setImage(ui::Image::named(kStarPicture));
  star->setTag(tag);
  puzzleView_->addSubview(star);
  const double step = starStepFor(shape);
  std::weak_ptr<ui::View> weakStar = star;
  auto grow = animationStep("puzzleStarGrow", step);
  grow.completion = [weak = std::weak_ptr(self()), weakStar, p, step, i, n, removal, tag](bool) {
    auto starNow = weakStar.lock();
    // Without the star or the view the chain ends here, and no further star is lit.
    if (!starNow || !weak.lock()) return;
    auto shrink = animationStep("puzzleStarShrink", step);
    shrink.completion = [weak, i, n, removal, tag](bool) {
      auto v = weak.lock();
      if (!v) return;
      // The delay counts from the end of the shrink and is the same for the whole play, so the
      // stars go out in the order in which they lit.
      v->after(removal, "removeStar", [tag](PuzzlePlayView& view) { view.removeStarWithTag(tag); });
      if (i < n - 1) v->displayStarsWithIndex(i + 1);
    };
    // Half sizes are whole points rounded down: 15 / 2 = 7.
    ui::animate(shrink, [&] {
      starNow->setFrame({p.x - std::floor(kStarSize / 2), p.y - std::floor(kStarSize / 2), kStarSize, kStarSize});
    });
  };
  ui::animate(grow, [&] {
    star->setFrame({p.x - kStarGrownSize / 2, p.y - kStarGrownSize / 2, kStarGrownSize, kStarGrownSize});
  });
}

void PuzzlePlayView::removeStarWithTag(int tag) {
  auto star = puzzleView_ ? puzzleView_->viewWithTag(tag) : nullptr;
  // The points that were given no star come this way and skip the fade.
  if (!star) {
    displaySingleGiftAfterRemoveStar(tag - kStarTagBase);
    return;
  }
  auto fade = animationStep("puzzleStarFade", kStarFadeSeconds);
  // The star's own animation holds this completion: it keeps only a weak reference to the star.
  fade.completion = [weak = std::weak_ptr(self()), weakStar = std::weak_ptr(star), tag](bool) {
    if (auto s = weakStar.lock()) s->removeFromSuperview();
    if (auto v = weak.lock()) v->displaySingleGiftAfterRemoveStar(tag - kStarTagBase);
  };
  ui::animate(fade, [&] { star->setAlpha(0); });
}

void PuzzlePlayView::displaySingleGiftAfterRemoveStar(int i) {
  // Checked again, because a new play may have replaced the points since the star was lit.
  if (i < 0 || i >= points()) return;
  const ui::Point p = puzzleGiftPointsData_[static_cast<size_t>(i)].point;
  // Ids count from 1: index i becomes id i + 1, so the last picture is the one whose id equals the
  // number of points.
  after(0, "singleGiftAnima", [id = i + 1, p](PuzzlePlayView& v) { v.singleGiftAnima(id, p); });
}

void PuzzlePlayView::singleGiftAnima(int id, ui::Point point) {
  if (!puzzleView_) return;
  const int n = points();
  const std::string& shape = *xmlString_;
  ui::ImageRef picture = giftImage_;
  ui::Size size{kGiftSize, kGiftSize};
  if (shape == "x999" && id == n) {
    picture = ui::Image::named(kForeverPicture);
    size = kForeverSize;
  } else if (shape == "x9999" && n - id <= 3 && n - id >= 0) {
    picture = ui::Image::named(kCharacterPictures[3 - (n - id)]);
    size = kCharacterSize;
  }
  auto gift = std::make_shared<ui::ImageView>(centredAt(point, size));
  gift->setContentMode(ui::ContentMode::ScaleAspectFit);
  gift->setImage(picture);
  gift->setAlpha(0);
  puzzleView_->addSubview(gift);
  auto show = animationStep("puzzleGiftShow", giftStepFor(shape));
  // Only the last point's picture ends the play. This is settled now, by value, and not from the
  // list as it stands when the animation ends.
  show.completion = [weak = std::weak_ptr(self()), last = id == n](bool) {
    auto v = weak.lock();
    if (v && last) v->stopPuzzleAnimation();
  };
  ui::animate(show, [&] {
    gift->setAlpha(1);
    // The picture stays at this scale: 15 points are shown as 18.
    gift->setTransform(ui::AffineTransform::scale(kGiftGrownScale, kGiftGrownScale));
  });
}

void PuzzlePlayView::stopPuzzleAnimation() {
  if (!puzzleView_) return;
  auto fade = animationStep("puzzleFade", kFadeSeconds);
  // The stage's own animation holds this completion: it keeps only a weak reference to the stage.
  fade.completion = [weak = std::weak_ptr(self()), weakStage = std::weak_ptr(puzzleView_)](bool) {
    auto stage = weakStage.lock();
    if (stage) stage->removeFromSuperview();
    auto v = weak.lock();
    if (!v) return;
    // The faded stage has an alpha of 0 and would show nothing if used again, so it is let go and
    // the next play makes a new one. A different stage put in its place meanwhile is left alone.
    if (stage && v->puzzleView_ == stage) v->puzzleView_.reset();
    v->finish();
  };
  ui::animate(fade, [&] { puzzleView_->setAlpha(0); });
}

void PuzzlePlayView::endAtOnce() {
  if (puzzleView_) puzzleView_->removeFromSuperview();
  puzzleView_.reset();
  // Queued, so the delegate is not called from inside the call that started the play.
  after(0, "puzzlePlayCompleted", [](PuzzlePlayView& v) { v.finish(); });
}

void PuzzlePlayView::finish() {
  // A delegate that no longer exists is simply skipped.
  if (auto delegate = delegate_.lock()) delegate->puzzlePlayCompletedDelegate();
}
