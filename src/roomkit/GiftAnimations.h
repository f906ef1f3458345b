#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"
#include "roomkit/PromptBar.h"

// The gift animations over the room (gifts subsystem): the queue of GIFs and puzzles and the
// flight of the user's own gift icon. Main thread only.

// One queued animation: aType 0 a GIF (aPath the GIF file), any other value a puzzle (aPath the
// gift icon, drawn aCount times as a shape).
struct PlayItem {
  int32_t aType = 1;
  std::string aPath;
  int32_t aCount = 0;
  std::string gift_Icon;
  std::string userName;
};

class AnimationPlayManagerDelegate {
 public:
  virtual ~AnimationPlayManagerDelegate() = default;
  virtual void puzzlePlayFinished() {}
};

// Plays the GIF and puzzle queues, first in first out per kind; posts
// "AllAnimationPlayCompletedNotification" when both are idle.
class AnimationPlayManager {
 public:
  virtual ~AnimationPlayManager() = default;
  virtual void setDelegate(std::weak_ptr<AnimationPlayManagerDelegate> delegate) = 0;
  virtual void addAnimationWithItem(const PlayItem& item) = 0;
  virtual void cancelAllAnimation() = 0;
  // The queued puzzles; the next to play is the last.
  [[nodiscard]] virtual std::vector<PlayItem> puzzleItems() const = 0;
  // The puzzle player is idle.
  [[nodiscard]] virtual bool isPuzzleFinish() const = 0;
  // Flies `bar` into `container` from `begin` to `end`.
  virtual void createRootContainerView(const std::shared_ptr<platform::ui::View>& container,
                                       const std::shared_ptr<PromptBarView>& bar, platform::ui::Point begin,
                                       platform::ui::Point end) = 0;
};

// The flight of the user's own gift icon over the room; tells `completed` when it lands.
class QVLiveUserGiftAnimationView : public platform::ui::View {
 public:
  using platform::ui::View::View;
  virtual void playAnimationWithGiftIconPath(const std::string& path, std::function<void()> completed) = 0;
};

inline constexpr char AllAnimationPlayCompletedNotification[] = "AllAnimationPlayCompletedNotification";
