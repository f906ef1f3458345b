#pragma once

#include <functional>
#include <string>

#include "platform/ui/Graphics.h"
#include "roomkit/GiftAnimations.h"

// The flight of the user's own gift icon (the room kit's QVLiveUserGiftAnimationView): a
// transparent overlay the size of the room's view on which a 35 x 35 pt icon grows in 120 pt
// above the bottom (1 s), rises to 130 pt from the top (1 s), then grows to twice its size while
// it fades (1 s); then `completed`. Each call flies an icon of its own; a missing file flies an
// empty view. Ignores touches. Main thread only.
class UserGiftIconFlightView : public QVLiveUserGiftAnimationView {
 public:
  static constexpr double kIconSize = 35;
  static constexpr double kStepSeconds = 1.0;
  static constexpr double kStartAboveBottom = 120;
  static constexpr double kEndFromTop = 130;

  explicit UserGiftIconFlightView(const platform::ui::Rect& frame);
  std::string className() const override { return "QVLiveUserGiftAnimationView"; }

  void playAnimationWithGiftIconPath(const std::string& path, std::function<void()> completed) override;
  void playAnimationWithGiftIconImage(platform::ui::ImageRef image, std::function<void()> completed);
};
