#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

// Told once per finished play.
class GifPalyCompletedDelegate {
 public:
  virtual ~GifPalyCompletedDelegate() = default;
  virtual void gifPalyCompleteDelegate() = 0;
};

// A super gift's animated GIF over the room: it slides in from the right (0.3 s) to the middle,
// 70 pt below the vertical centre, at 0.8 of its pixel size, plays its frames once at their own
// delays, and slides out to the left (0.3 s). The still picture under the frame animation is the
// first frame. Ignores touches.
//
// A file that cannot be read, holds no frame, too many frames or pixels, or whose delays add up
// to 0 plays nothing: the completion comes at once (on a later turn), so the queue never waits.
// Main thread only; the file is decoded when the play starts.
class GifPalyView : public platform::ui::View {
 public:
  // A GIF of a super gift is a few dozen frames of a few hundred pixels; more is refused.
  static constexpr int kMaxFrames = 300;
  static constexpr int64_t kMaxPixels = int64_t{16} << 20;  // all frames together
  static constexpr std::size_t kMaxFileBytes = std::size_t{32} << 20;
  static constexpr double kSlideSeconds = 0.3;
  static constexpr double kScale = 0.8;
  static constexpr double kBelowCentre = 70;
  static constexpr char kAnimationKey[] = "gifAnimation";

  // `frame`: the GIF root's bounds (only its size is used); the view itself starts empty.
  explicit GifPalyView(const platform::ui::Rect& frame);
  std::string className() const override { return "GifPalyView"; }

  void setDelegate(std::weak_ptr<GifPalyCompletedDelegate> delegate) { delegate_ = std::move(delegate); }
  void playGifAnimationWithPath(const std::string& path);
  // Reads the file's frames, delays and size; the total of the delays (0 for none).
  double getGifAnimationTimeWithRecourcePath(const std::string& path);
  void stopGif();

  const std::vector<platform::ui::ImageRef>& frames() const { return frames_; }
  const std::vector<double>& frameDelayTimes() const { return frameDelayTimes_; }
  double totalTime() const { return totalTime_; }

 private:
  void startFrames();
  void slideOut();
  void finish();

  platform::ui::Rect vFrame_;
  std::vector<platform::ui::ImageRef> frames_;
  std::vector<double> frameDelayTimes_;
  double totalTime_ = 0;
  double width_ = 0;
  double height_ = 0;
  std::weak_ptr<GifPalyCompletedDelegate> delegate_;
};
