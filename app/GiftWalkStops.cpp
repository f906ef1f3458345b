#include "GiftWalkStops.h"

#include <functional>
#include <memory>

#include "Walk.h"
#include "gifts/animation/GifPalyView.h"
#include "gifts/animation/PuzzlePlayView.h"
#include "liveroom/QVLiveRoomViewController.h"
#include "screens/QVNavigationController.h"
#include "shell/start/AppDelegate.h"

namespace {

// Enough of a shape to read it: about a third of the smallest one's points.
constexpr std::size_t kPuzzlePicturesShown = 14;

std::shared_ptr<platform::ui::View> roomView(const WalkContext& c) {
  if (!c.app || !c.app->qvNavigationController()) return nullptr;
  auto room = std::dynamic_pointer_cast<QVLiveRoomViewController>(c.app->qvNavigationController()->topViewController());
  return room && room->isViewLoaded() ? room->view() : nullptr;
}

// The first view of the tree under `root` of type T that `shows` accepts.
template <class T>
bool anyShows(const std::shared_ptr<platform::ui::View>& root, const std::function<bool(T&)>& shows) {
  if (!root) return false;
  if (auto typed = std::dynamic_pointer_cast<T>(root); typed && shows(*typed)) return true;
  for (const auto& sub : std::vector(root->subviews())) {
    if (anyShows<T>(sub, shows)) return true;
  }
  return false;
}

}  // namespace

bool roomShowsGifMidFlight(WalkContext& c) {
  return anyShows<GifPalyView>(roomView(c), [](GifPalyView& gif) {
    // Its frames play once it has slid in to the middle.
    return gif.animationForKey(GifPalyView::kAnimationKey) != nullptr;
  });
}

bool roomShowsPuzzleMidFlight(WalkContext& c) {
  return anyShows<PuzzlePlayView>(roomView(c), [](PuzzlePlayView& puzzle) {
    const auto& stage = puzzle.puzzleView();
    return stage && stage->alpha() == 1 && stage->subviews().size() >= kPuzzlePicturesShown;
  });
}
