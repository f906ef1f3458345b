#include "liveroom/PerformerVideoViews.h"

#include <algorithm>

#include "media/QVMovieGLView_Cocoa.h"
#include "platform/MainThread.h"
#include "platform/RunLoop.h"

namespace {

constexpr const char* kTickName = "displayTick";

bool ValidSlot(int slot) { return slot >= 0 && slot < PerformerVideoViews::kSlotCount; }

}  // namespace

std::shared_ptr<PerformerVideoViews> PerformerVideoViews::create(HandDueFrames handDue) {
  return std::shared_ptr<PerformerVideoViews>(new PerformerVideoViews(std::move(handDue)));  // private constructor
}

PerformerVideoViews::~PerformerVideoViews() { platform::RunLoop::main().cancelPerforms(this); }

std::shared_ptr<QVMovieGLView_Cocoa> PerformerVideoViews::view(int slot) {
  KUV_ASSERT_MAIN_THREAD();
  if (!ValidSlot(slot)) return nullptr;
  auto& view = views_[static_cast<size_t>(slot)];
  if (!view) {
    view = std::make_shared<QVMovieGLView_Cocoa>(kViewWidth, kViewHeight);
    view->setContentMode(QVMovieGLView_Cocoa::ContentMode::kScaleToFill);
    view->setFlexibleSize(true);
    view->setCutVideoBaseSide(1);
    view->setVideoWidthScale(4);
    view->setVideoHeightScale(3);
  }
  return view;
}

void PerformerVideoViews::prepare(int slot) {
  if (auto v = view(slot)) v->prepareToRender();
}

void PerformerVideoViews::drop(int slot) {
  KUV_ASSERT_MAIN_THREAD();
  if (ValidSlot(slot)) views_[static_cast<size_t>(slot)].reset();
}

void PerformerVideoViews::videoFramesWaiting() {
  platform::RunLoop& loop = platform::RunLoop::main();
  if (loop.now() >= notBefore_) {
    tick();
    return;
  }
  // The last run was long: the next waits its turn (the pictures due then are drawn then).
  schedule(notBefore_);
}

void PerformerVideoViews::drawVideoFrame(int slot, const SharedVideoFrame& frame) {
  KUV_ASSERT_MAIN_THREAD();
  if (!ValidSlot(slot) || !frame) return;
  // Only a playing slot's view draws; a slot closed meanwhile has none.
  if (std::shared_ptr<QVMovieGLView_Cocoa> v = views_[static_cast<size_t>(slot)]) v->renderFrame(*frame);
}

void PerformerVideoViews::tick() {
  KUV_ASSERT_MAIN_THREAD();
  platform::RunLoop& loop = platform::RunLoop::main();
  loop.cancelPerforms(this, kTickName);
  nextTick_.reset();
  const platform::TimePoint started = loop.now();
  const std::optional<platform::TimePoint> next = handDue_ ? handDue_(started) : std::nullopt;
  // Drawing slower than the pictures come (a slow machine, a sanitizer) must not take the whole
  // main thread: the next run waits at least as long as this one took.
  const platform::TimePoint ended = loop.now();
  notBefore_ = ended + (ended - started);
  if (next) schedule(std::max(*next, notBefore_));
}

void PerformerVideoViews::schedule(platform::TimePoint at) {
  platform::RunLoop& loop = platform::RunLoop::main();
  loop.cancelPerforms(this, kTickName);
  const platform::TimePoint now = loop.now();
  nextTick_ = std::max(at, now);
  loop.performAfterDelay(shared_from_this(), kTickName, *nextTick_ - now, [](PerformerVideoViews& v) { v.tick(); });
}
