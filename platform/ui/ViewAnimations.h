#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ui/Animation.h"

namespace platform::ui {

class View;

// The animations attached to one view, in the order added (later ones present on top), and the
// bookkeeping of view animation blocks. Internal to the kit; main thread only.
struct ViewAnimations {
  struct Entry {
    uint64_t id = 0;
    std::string key;
    std::shared_ptr<LayerAnimation> animation;
    TimePoint added;
  };

  ~ViewAnimations();

  bool empty() const { return entries.empty(); }
  void add(View& view, std::shared_ptr<LayerAnimation> animation, const std::string& key, bool logIt);
  void remove(const std::string& key);
  // Takes every animation off; their stop callbacks run on a later turn of the loop.
  void stopAll(bool finished);
  std::vector<std::string> keys() const;
  std::shared_ptr<LayerAnimation> find(const std::string& key) const;
  LayerAnimation::ValueMap presentedValues(const View& view) const;

  // Attaches `animation` to `view` under `key` (View::addAnimation and blocks).
  static void attach(View& view, std::shared_ptr<LayerAnimation> animation, const std::string& key, bool logIt);
  // The animation `id` of `view` reached its end (a delayed call of the loop).
  static void finish(View& view, uint64_t id);
  // Stops the animations of `view` and of everything under it (it left the tree).
  static void stopSubtree(View& view);
  // A setter inside an open block changed `key` of `view` from `from` to `to`.
  static void recordBlockChange(View& view, std::string key, AnimatableValue from, AnimatableValue to);

  std::vector<Entry> entries;
};

}  // namespace platform::ui
