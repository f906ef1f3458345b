#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "media/VideoFrameSink.h"
#include "platform/Clock.h"

class QVMovieGLView_Cocoa;

// The performers' video views of the live room and their one display tick: the sink the media
// engine hands its decoded pictures to. One view per slot, made when first asked for (320 x 240
// points, stretched, a 4:3 crop) and dropped when the slot closes, so a slot played again gets a
// new view. The tick runs when the engine tells of queued pictures and then when the engine
// says the next one falls due; at each run it asks the engine for the pictures due now and
// draws each in its slot's view. No picture is drawn before its time, and none waits for a
// fixed beat; but a run never follows the previous one sooner than that one took, so drawing
// slower than the pictures come leaves the main thread at least half its time.
//
// Threads: main thread only. Made with create(); the tick holds it weakly.
class PerformerVideoViews : public VideoFrameSink, public std::enable_shared_from_this<PerformerVideoViews> {
 public:
  static constexpr int kSlotCount = 3;
  static constexpr int kViewWidth = 320;
  static constexpr int kViewHeight = 240;
  // The engine's hand-over: draws the pictures due at the time given (through drawVideoFrame)
  // and answers when to ask again (null: when told of new pictures).
  using HandDueFrames = std::function<std::optional<platform::TimePoint>(platform::TimePoint now)>;

  static std::shared_ptr<PerformerVideoViews> create(HandDueFrames handDue);
  ~PerformerVideoViews() override;
  PerformerVideoViews(const PerformerVideoViews&) = delete;
  PerformerVideoViews& operator=(const PerformerVideoViews&) = delete;

  // The slot's view, made on first use; null for a slot outside 0..2.
  std::shared_ptr<QVMovieGLView_Cocoa> view(int slot);
  // The slot starts playing: its view makes its renderer now, during the start delay, not when
  // the first picture is due (on a software GL driver that takes up to a second).
  void prepare(int slot);
  // The slot closed: its view goes (the kit view showing it keeps the last picture).
  void drop(int slot);

  // VideoFrameSink
  void videoFramesWaiting() override;
  void drawVideoFrame(int slot, const SharedVideoFrame& frame) override;

  // When the display tick runs next (null: not scheduled). For tests.
  [[nodiscard]] std::optional<platform::TimePoint> nextTick() const { return nextTick_; }

 private:
  explicit PerformerVideoViews(HandDueFrames handDue) : handDue_(std::move(handDue)) {}
  void tick();
  void schedule(platform::TimePoint at);

  HandDueFrames handDue_;
  std::array<std::shared_ptr<QVMovieGLView_Cocoa>, kSlotCount> views_{};
  std::optional<platform::TimePoint> nextTick_;
  platform::TimePoint notBefore_{};
};
