#pragma once

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::ui {
class ImageView;
class Label;
class View;
}  // namespace platform::ui

// The room's voice-input indicator: a dark box over the chat area that shows each stage of the
// chat panel's voice input (a turning wait icon while it prepares, the seconds left while it
// records, dots while it recognises) and goes when the input ends. The room screen holds one and
// hands it the chat area to lie over. Main thread only; made with make() (its wait icon's steps
// hold it weakly).
class VoiceInputIndicator : public std::enable_shared_from_this<VoiceInputIndicator> {
 public:
  // The stages; any value above kCollecting shows the recognising look.
  enum Stage : int32_t { kEnded = 1, kPreparing = 2, kCollecting = 3, kAnalyzing = 4 };
  // One quarter turn of the wait icon takes this long.
  static constexpr double kWaitStepSeconds = 0.24;
  // The box sits this far above the chat area's centre.
  static constexpr double kRaise = 38;

  static std::shared_ptr<VoiceInputIndicator> make();

  // Shows `stage` over `chatArea` (kCollecting with `secondsLeft`); kEnded takes the indicator away.
  void show(int32_t stage, std::optional<int32_t> secondsLeft, const std::shared_ptr<platform::ui::View>& chatArea);

  // The view laid over the chat area; in no superview while nothing shows.
  [[nodiscard]] const std::shared_ptr<platform::ui::View>& holderView() const { return holder_; }
  [[nodiscard]] bool isWaitIconTurning() const { return turning_; }

  struct Key {
   private:
    friend class VoiceInputIndicator;
    Key() = default;
  };
  explicit VoiceInputIndicator(Key);

 private:
  void startTurning();
  void turnOneStep();
  void stopTurning();

  std::shared_ptr<platform::ui::View> holder_;
  std::shared_ptr<platform::ui::View> box_;
  std::shared_ptr<platform::ui::ImageView> stageIcon_;
  std::shared_ptr<platform::ui::ImageView> waitIcon_;
  std::shared_ptr<platform::ui::Label> title_;
  std::shared_ptr<platform::ui::Label> subtitle_;
  bool turning_ = false;
};
