/*
 * Keeps a view's attached animations in a list and drives their start and stop callbacks through
 * delayed calls on the main run loop. Adding an animation records the current time and schedules
 * calls that carry just an id; when such a call arrives, the entry is looked up again, so one
 * removed in the meantime is simply not found. A natural end reports true, while a removal reports
 * false on a later turn. Values on screen are computed on demand from the elapsed time, without
 * writing to the view.
 */
#include "platform/ui/ViewAnimations.h"

#include <algorithm>

#include "platform/RunLoop.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {

// The counter is shared by all views and starts at 1. Keys cannot identify an entry for the
// delayed calls, because they may be empty or reused by a replacement.
uint64_t nextAnimationId() {
  static uint64_t next = 0;
  return ++next;
}

// Stop callbacks of removed animations run on a later turn, as the device reports them: the
// code that removed an animation (often a completion itself) is never re-entered.
void postStopped(const std::shared_ptr<LayerAnimation>& animation) {
  if (!animation || !animation->onStop) return;
  RunLoop::main().postAsync([animation] { animation->onStop(false); });
}

double secondsSince(TimePoint then) { return std::chrono::duration<double>(RunLoop::main().now() - then).count(); }

}  // namespace

ViewAnimations::~ViewAnimations() = default;

void ViewAnimations::add(View& view, std::shared_ptr<LayerAnimation> animation, const std::string& key, bool logIt) {
  // A named animation replaces the one already under that name, whose onStop(false) follows later.
  // Unnamed ones pile up side by side.
  if (!key.empty()) remove(key);
  const uint64_t id = nextAnimationId();
  entries.push_back({id, key, animation, RunLoop::main().now()});
  view.setNeedsDisplay();
  if (logIt) {
    AnimationLogEntry log;
    log.name = key;
    log.duration = animation->effectiveDuration();
    log.delay = animation->beginTime;
    log.keyPaths = animation->keyPaths();
    // The class name is repeated once per key path so both log lists have the same length.
    log.viewClasses.assign(log.keyPaths.size(), view.className());
    AnimationLog::shared().add(std::move(log));
  }
  const auto self = view.weak_from_this().lock();
  if (!self) return;  // a view not held by a shared_ptr cannot be called back
  if (animation->onStart) {
    RunLoop::main().performAfterDelay(self, "ui.animationStart", seconds(std::max(0.0, animation->beginTime)),
                                      [id](View& v) {
                                        for (const auto& e : v.animations_->entries) {
                                          if (e.id == id && e.animation->onStart) {
                                            // onStart may remove this animation and so invalidate
                                            // `e` and the loop; the copy keeps the object alive,
                                            // and the return avoids touching the list again.
                                            const auto keep = e.animation;
                                            keep->onStart();
                                            return;
                                          }
                                        }
                                      });
  }
  // A negative beginTime counts as zero: -1 with an active duration of 2 ends after 2 seconds, 0.5
  // with 2 after 2.5. An infinite end schedules nothing, so that animation stays until it is
  // removed.
  const double end = std::max(0.0, animation->beginTime) + animation->activeDuration();
  if (std::isfinite(end)) {
    RunLoop::main().performAfterDelay(self, "ui.animationEnd", seconds(end),
                                      [id](View& v) { ViewAnimations::finish(v, id); });
  }
}

void ViewAnimations::attach(View& view, std::shared_ptr<LayerAnimation> animation, const std::string& key, bool logIt) {
  view.animations_->add(view, std::move(animation), key, logIt);
}

void ViewAnimations::finish(View& view, uint64_t id) {
  auto& list = view.animations_->entries;
  auto it = std::find_if(list.begin(), list.end(), [id](const Entry& e) { return e.id == id; });
  if (it == list.end()) return;  // removed before its end
  const auto animation = it->animation;
  if (animation->removedOnCompletion) list.erase(it);
  view.setNeedsDisplay();
  // Runs last because the callback may change the list, which would leave `it` and `list`
  // positions stale.
  if (animation->onStop) animation->onStop(true);
}

void ViewAnimations::remove(const std::string& key) {
  auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.key == key; });
  if (it == entries.end()) return;
  const auto animation = it->animation;
  entries.erase(it);
  postStopped(animation);
}

void ViewAnimations::stopAll(bool finished) {
  // The list is emptied before any callback, so an animation added by one of them is kept.
  auto taken = std::move(entries);
  entries.clear();
  for (const auto& e : taken) {
    if (finished) {
      if (e.animation->onStop) e.animation->onStop(true);
    } else {
      postStopped(e.animation);
    }
  }
}

void ViewAnimations::stopSubtree(View& view) {
  if (!view.animations_->empty()) {
    view.animations_->stopAll(false);
    view.setNeedsDisplay();
  }
  const auto children = view.subviews();
  for (const auto& child : children) stopSubtree(*child);
}

std::vector<std::string> ViewAnimations::keys() const {
  std::vector<std::string> out;
  for (const auto& e : entries) {
    if (!e.key.empty()) out.push_back(e.key);
  }
  return out;
}

std::shared_ptr<LayerAnimation> ViewAnimations::find(const std::string& key) const {
  for (const auto& e : entries) {
    if (!key.empty() && e.key == key) return e.animation;
  }
  return nullptr;
}

LayerAnimation::ValueMap ViewAnimations::presentedValues(const View& view) const {
  LayerAnimation::ValueMap values;
  const LayerAnimation::ModelReader model = [&view](const std::string& key) { return view.modelValue(key); };
  // Time counts from the moment of adding, with beginTime still included. The shared map passes
  // through the entries in order, letting later ones build on earlier results.
  for (const auto& e : entries) e.animation->present(secondsSince(e.added), values, model);
  return values;
}

}  // namespace platform::ui
