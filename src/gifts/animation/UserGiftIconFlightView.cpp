/*
 * Shows one gift icon that grows in near the bottom, rises to near the top, and there doubles in
 * size while it fades out. The three steps are equally long and chained: the completion of each
 * starts the next, and the caller's callback is handed along until the last one runs it.
 */
#include "gifts/animation/UserGiftIconFlightView.h"

#include "gifts/animation/AnimationStep.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Animation.h"
#include "platform/ui/ImageView.h"

namespace ui = platform::ui;

UserGiftIconFlightView::UserGiftIconFlightView(const ui::Rect& frame) : QVLiveUserGiftAnimationView(frame) {
  setUserInteractionEnabled(false);
  setOpaque(false);
  setBackgroundColor(ui::Color::clear());
}

void UserGiftIconFlightView::playAnimationWithGiftIconPath(const std::string& path, std::function<void()> completed) {
  // An empty path gives a null picture; the three steps still run and the callback still comes.
  playAnimationWithGiftIconImage(path.empty() ? nullptr : ui::Image::fromFile(path), std::move(completed));
}

void UserGiftIconFlightView::playAnimationWithGiftIconImage(ui::ImageRef image, std::function<void()> completed) {
  // Measured once, so the rise keeps to the width the view had at the start.
  const double w = bounds().width();
  const double h = bounds().height();
  auto icon = std::make_shared<ui::ImageView>(ui::Rect{0, 0, kIconSize, kIconSize});
  icon->setImage(std::move(image));
  icon->setCenter({w / 2, h - kStartAboveBottom});
  icon->setAlpha(0);
  icon->setTransform(ui::AffineTransform::scale(0, 0));
  addSubview(icon);
  // The icon stays (invisible) on the overlay until the overlay goes.
  auto grow = animationStep("giftIconGrow", kStepSeconds);
  // Mutable, so that the callback can be moved on into the next step instead of copied; each
  // completion is therefore good for one run only. The icon is captured by value and stays alive
  // between the steps.
  grow.completion = [icon, w, completed = std::move(completed)](bool) mutable {
    auto rise = animationStep("giftIconRise", kStepSeconds);
    rise.completion = [icon, completed = std::move(completed)](bool) mutable {
      auto burst = animationStep("giftIconBurst", kStepSeconds);
      burst.completion = [completed = std::move(completed)](bool) {
        if (completed) completed();
      };
      // Starts from the full size reached by the first step, so the icon ends at twice kIconSize.
      ui::animate(burst, [&] {
        icon->setTransform(ui::AffineTransform::scale(2, 2));
        icon->setAlpha(0);
      });
    };
    ui::animate(rise, [&] { icon->setCenter({w / 2, kEndFromTop}); });
  };
  ui::animate(grow, [&] {
    icon->setTransform(ui::AffineTransform::identity());
    icon->setAlpha(1);
  });
}
