/*
 * Feeds waiting gift animations to two players, one for GIFs and one for puzzles, each with its
 * own queue and its own idle flag. Adding an item tries to start it at once; otherwise it waits
 * until a player reports its end, which sets that player's flag and leads either to the next start
 * or to the final clean-up. The players report back through delegates that only make sets. Prompt
 * bars are flown separately and touch neither queue.
 */
#include "gifts/animation/AnimationPlayQueue.h"

#include "platform/NotificationCenter.h"

namespace ui = platform::ui;

std::shared_ptr<AnimationPlayQueue> AnimationPlayQueue::make(const std::shared_ptr<ui::View>& puzzleRoot,
                                                             const std::shared_ptr<ui::View>& gifRoot) {
  auto queue = std::make_shared<AnimationPlayQueue>();
  queue->puzzlePlayView_ = std::make_shared<PuzzlePlayView>(puzzleRoot ? puzzleRoot->bounds() : ui::Rect{});
  if (puzzleRoot) puzzleRoot->addSubview(queue->puzzlePlayView_);
  queue->gifPalyView_ = std::make_shared<GifPalyView>(gifRoot ? gifRoot->bounds() : ui::Rect{});
  if (gifRoot) gifRoot->addSubview(queue->gifPalyView_);
  queue->puzzlePlayView_->setDelegate(queue);
  queue->gifPalyView_->setDelegate(queue);
  return queue;
}

std::shared_ptr<AnimationPlayQueue> AnimationPlayQueue::make(const std::shared_ptr<ui::View>& root,
                                                             ui::Rect puzzleRect) {
  // The call with no puzzle root builds a puzzle player that is attached to no view; it is
  // replaced below by one of the right size, which needs its delegate set again.
  auto queue = make(nullptr, root);
  const ui::Rect bounds = root ? root->bounds() : ui::Rect{};
  // Only the size of puzzleRect counts, its origin is ignored. In a root of 400 by 800, a rect of
  // 200 by 100 lands at x 100, y 350.
  queue->puzzlePlayView_ = std::make_shared<PuzzlePlayView>(ui::Rect{bounds.width() / 2 - puzzleRect.width() / 2,
                                                                     bounds.height() / 2 - puzzleRect.height() / 2,
                                                                     puzzleRect.width(), puzzleRect.height()});
  queue->puzzlePlayView_->setDelegate(queue);
  if (root) root->addSubview(queue->puzzlePlayView_);
  return queue;
}

AnimationPlayQueue::AnimationPlayQueue() = default;

void AnimationPlayQueue::addAnimationWithItem(const PlayItem& item) {
  auto& queue = item.aType != 0 ? puzzleItems_ : gifItems_;
  queue.insert(queue.begin(), item);
  // Starting comes before trimming, so an idle player takes its item first and only plays that
  // really wait count against the limit. With 20 waiting and the player busy, a new one makes 21
  // and the one at the back goes, which would have played next.
  startPlayAnimation();
  if (queue.size() > kMaxWaitingPlays) queue.pop_back();  // the oldest waiting
}

void AnimationPlayQueue::startPlayAnimation() {
  if (!gifItems_.empty() && isGifFinish_) {
    // Copied because pop_back destroys the element. The flag and the queue are both updated before
    // the player is called, so a completion that came back during the call would find them in
    // step.
    const PlayItem item = gifItems_.back();
    isGifFinish_ = false;
    gifItems_.pop_back();
    gifPalyView_->playGifAnimationWithPath(item.aPath);
  }
  if (!puzzleItems_.empty() && isPuzzleFinish_) {
    const PlayItem item = puzzleItems_.back();
    isPuzzleFinish_ = false;
    puzzleItems_.pop_back();
    puzzlePlayView_->playPuzzleAnimationWithPath(item.aPath, item.aCount);
  }
}

void AnimationPlayQueue::cancelAllAnimation() {
  // Only waiting items are dropped. A play already running goes on to its end, and that end then
  // finds the queues empty.
  gifItems_.clear();
  puzzleItems_.clear();
}

void AnimationPlayQueue::gifPalyCompleteDelegate() {
  isGifFinish_ = true;
  queueAnimaPlayFinished();
}

void AnimationPlayQueue::puzzlePlayCompletedDelegate() {
  isPuzzleFinish_ = true;
  queueAnimaPlayFinished();
}

void AnimationPlayQueue::queueAnimaPlayFinished() {
  // All four conditions are needed: when the last GIF ends while a puzzle still plays, the
  // clean-up waits for the puzzle's end.
  if (puzzleItems_.empty() && gifItems_.empty() && isPuzzleFinish_ && isGifFinish_) {
    puzzlePlayView_->removeFromSuperview();
    gifPalyView_->removeFromSuperview();
    platform::NotificationCenter::defaultCenter().post(AllAnimationPlayCompletedNotification);
    return;
  }
  // Told before the next start, while the item about to play is still in its queue and can be read
  // from puzzleItems.
  if (auto delegate = delegate_.lock()) delegate->puzzlePlayFinished();
  startPlayAnimation();
}

void AnimationPlayQueue::createRootContainerView(const std::shared_ptr<ui::View>& container,
                                                 const std::shared_ptr<PromptBarView>& bar, ui::Point begin,
                                                 ui::Point end) {
  if (promptBarPlayView_ && promptBarPlayView_->superview()) promptBarPlayView_->removeFromSuperview();
  promptBarPlayView_.reset();
  if (!bar) return;
  // The flying view takes over the bar's frame, so this has to be read before the bar is resized
  // to fill its new parent.
  auto flying = std::make_shared<PromptBarPlayView>(bar->frame());
  flying->setBeginPoint(begin);
  flying->setEndPoint(end);
  promptBarPlayView_ = flying;
  bar->setFrame(flying->bounds());
  flying->addSubview(bar);
  if (container) container->addSubview(flying);
  flying->startAnimation();
}
