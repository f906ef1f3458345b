/*
 * Collects the value changes made while a callback runs, logs them as one block, then turns each
 * change into a BasicAnimation on its view. The open blocks sit on one shared stack, and
 * recordBlockChange writes to the innermost entry. The animations of a block share one counter,
 * which runs the completion when the last of them stops.
 */
#include <algorithm>
#include <vector>

#include "platform/RunLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewAnimations.h"

namespace platform::ui {

namespace {

struct Change {
  std::weak_ptr<View> view;
  // Only compared for identity, never dereferenced; the view itself is reached by locking `view`.
  const View* raw = nullptr;
  std::string key;
  AnimatableValue from;
  AnimatableValue to;
};

// An open block; `params` is empty for performWithoutAnimation, which collects nothing.
struct Transaction {
  const AnimationParams* params = nullptr;
  std::vector<Change> changes;
};

// Blocks nest: the innermost open one collects. Main thread only.
std::vector<Transaction>& openBlocks() {
  static std::vector<Transaction> blocks;
  return blocks;
}

// Counts the stops of one block's animations and calls its completion after the last.
struct BlockCompletion {
  int remaining = 0;
  bool finished = true;
  std::function<void(bool)> completion;

  void stopped(bool f) {
    // One false sticks: stops of true, false, true with `remaining` at 3 report false on the
    // third.
    finished = finished && f;
    if (--remaining == 0 && completion) {
      // Taken out before the call, so it can run once only and does not depend on this object
      // while it runs.
      auto fn = std::move(completion);
      completion = nullptr;
      fn(finished);
    }
  }
};

void completeLater(std::function<void(bool)> completion) {
  if (!completion) return;
  RunLoop::main().postAsync([completion = std::move(completion)] { completion(true); });
}

}  // namespace

bool isInsideAnimationBlock() {
  const auto& blocks = openBlocks();
  // A performWithoutAnimation entry on top gives false even when an outer block is open.
  return !blocks.empty() && blocks.back().params != nullptr;
}

void ViewAnimations::recordBlockChange(View& view, std::string key, AnimatableValue from, AnimatableValue to) {
  auto& blocks = openBlocks();
  if (blocks.empty() || !blocks.back().params) return;
  auto& changes = blocks.back().changes;
  for (auto& c : changes) {
    if (c.raw == &view && c.key == key) {
      // For example alpha 1 to 0.5, then 0.5 to 0, leaves one change from 1 to 0.
      c.to = std::move(to);  // set twice in one block: from the first start to the last value
      return;
    }
  }
  changes.push_back({view.weak_from_this(), &view, std::move(key), std::move(from), std::move(to)});
}

void performWithoutAnimation(const std::function<void()>& changes) {
  openBlocks().push_back({});
  if (changes) changes();
  openBlocks().pop_back();
}

void animate(double duration, const std::function<void()>& changes, std::function<void(bool finished)> completion) {
  AnimationParams params;
  params.duration = duration;
  params.completion = std::move(completion);
  animate(params, changes);
}

void animate(const AnimationParams& params, const std::function<void()>& changes) {
  openBlocks().push_back({&params, {}});
  if (changes) changes();
  // Looked up afresh: a nested block pushes onto the same vector and may move its entries, so a
  // reference taken before the callback could dangle.
  std::vector<Change> collected = std::move(openBlocks().back().changes);
  openBlocks().pop_back();

  AnimationLogEntry log;
  log.name = params.name;
  log.isBlock = true;
  log.duration = params.duration;
  log.delay = params.delay;
  log.curve = curveName(params.curve);
  for (const auto& c : collected) {
    auto v = c.view.lock();
    log.keyPaths.push_back(c.key);
    // A view that is gone logs an empty class name, which keeps both lists matching index by
    // index.
    log.viewClasses.push_back(v ? v->className() : std::string());
  }
  AnimationLog::shared().add(std::move(log));

  // Nothing will stop later in this case, so the completion is posted directly, without waiting
  // for the delay.
  if (params.duration <= 0 || collected.empty()) {
    completeLater(params.completion);
    return;
  }
  auto done = std::make_shared<BlockCompletion>();
  done->completion = params.completion;
  std::vector<std::pair<std::shared_ptr<View>, std::shared_ptr<BasicAnimation>>> adds;
  for (auto& c : collected) {
    auto view = c.view.lock();
    if (!view) continue;
    auto anim = std::make_shared<BasicAnimation>(c.key);
    anim->fromValue = std::move(c.from);
    anim->toValue = std::move(c.to);
    anim->duration = params.duration;
    anim->beginTime = std::max(0.0, params.delay);
    anim->timing = timingFor(params.curve);
    // During the delay the old value stays on screen, not the new model value.
    anim->fillMode = params.delay > 0 ? FillMode::Backwards : FillMode::Removed;
    anim->onStop = [done](bool finished) { done->stopped(finished); };
    adds.emplace_back(std::move(view), std::move(anim));
  }
  // Set before the first attach, since a stop reported while `remaining` is still 0 would take it
  // below zero and the completion would never run. Views that are gone do not count: three changes
  // with one view lost give 2.
  done->remaining = int(adds.size());
  if (adds.empty()) {
    completeLater(params.completion);
    return;
  }
  for (auto& [view, anim] : adds) ViewAnimations::attach(*view, anim, anim->keyPath, /*logIt=*/false);
}

}  // namespace platform::ui
