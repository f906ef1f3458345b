#pragma once

#include <memory>
#include <vector>

#include "gifts/animation/GifPalyView.h"
#include "gifts/animation/PromptBarPlayView.h"
#include "gifts/animation/PuzzlePlayView.h"
#include "roomkit/GiftAnimations.h"

// The room's gift animation player (the room kit's AnimationPlayManager): two first-in first-out
// queues, GIFs (PlayItem.aType 0) and puzzles (any other type), and one player of each, so that a
// GIF and a puzzle play at the same time while further items wait. After each end it tells its
// delegate `puzzlePlayFinished` (so the room can announce the next puzzle) and starts what can
// start; when both queues are empty and both players idle it takes the players off the screen
// and posts "AllAnimationPlayCompletedNotification" once (the room then drops it). It also flies
// the prompt bars: a new bar cuts off the one still flying. A room sending gifts faster than
// they play keeps at most kMaxWaitingPlays waiting in each queue: the oldest waiting give way.
//
// Main thread only.
class AnimationPlayQueue : public AnimationPlayManager,
                           public GifPalyCompletedDelegate,
                           public PuzzlePlayCompletedDelegate,
                           public std::enable_shared_from_this<AnimationPlayQueue> {
 public:
  // The puzzle player over the puzzle root's bounds (the video area), the GIF player over the
  // GIF root's bounds (the room's view).
  static std::shared_ptr<AnimationPlayQueue> make(const std::shared_ptr<platform::ui::View>& puzzleRoot,
                                                  const std::shared_ptr<platform::ui::View>& gifRoot);
  // One root: the puzzle player gets `puzzleRect` centred on the root's centre.
  static std::shared_ptr<AnimationPlayQueue> make(const std::shared_ptr<platform::ui::View>& root,
                                                  platform::ui::Rect puzzleRect);
  AnimationPlayQueue();

  // A play lasts a second or more: this many waiting are a minute or so of animations.
  static constexpr size_t kMaxWaitingPlays = 20;

  // AnimationPlayManager
  void setDelegate(std::weak_ptr<AnimationPlayManagerDelegate> delegate) override { delegate_ = std::move(delegate); }
  void addAnimationWithItem(const PlayItem& item) override;
  void cancelAllAnimation() override;
  std::vector<PlayItem> puzzleItems() const override { return puzzleItems_; }
  bool isPuzzleFinish() const override { return isPuzzleFinish_; }
  void createRootContainerView(const std::shared_ptr<platform::ui::View>& container,
                               const std::shared_ptr<PromptBarView>& bar, platform::ui::Point begin,
                               platform::ui::Point end) override;

  void startPlayAnimation();
  [[nodiscard]] bool isGifFinish() const { return isGifFinish_; }
  const std::vector<PlayItem>& gifItems() const { return gifItems_; }
  const std::shared_ptr<GifPalyView>& gifPalyView() const { return gifPalyView_; }
  const std::shared_ptr<PuzzlePlayView>& puzzlePlayView() const { return puzzlePlayView_; }
  const std::shared_ptr<PromptBarPlayView>& promptBarPlayView() const { return promptBarPlayView_; }

  // GifPalyCompletedDelegate, PuzzlePlayCompletedDelegate
  void gifPalyCompleteDelegate() override;
  void puzzlePlayCompletedDelegate() override;

 private:
  void queueAnimaPlayFinished();

  // New items enter at the front; the next to play is the last.
  std::vector<PlayItem> gifItems_;
  std::vector<PlayItem> puzzleItems_;
  bool isGifFinish_ = true;
  bool isPuzzleFinish_ = true;
  std::shared_ptr<GifPalyView> gifPalyView_;
  std::shared_ptr<PuzzlePlayView> puzzlePlayView_;
  std::shared_ptr<PromptBarPlayView> promptBarPlayView_;
  std::weak_ptr<AnimationPlayManagerDelegate> delegate_;
};
