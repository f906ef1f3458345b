#pragma once

#include <memory>
#include <string>

#include "platform/Clock.h"
#include "platform/Timer.h"
#include "platform/ui/ImageView.h"
#include "roomkit/FlowerPanel.h"

// One sent flower flying once along a quadratic curve from its start to its end point (the
// control point at (end.x − 0.5 start.x, end.y + start.y / 5)) in 2 s: it fades in from 0.1 and
// grows from 0.2 over the first second, travels with ease-in timing from 0.01 s, and fades back
// to 0.1 over the second second. On landing it tells its delegate and leaves its superview.
// Driven by the main loop's clock (virtual in tests). Main thread only.
class FlowerFlightView : public QVFlowerImageView {
 public:
  static constexpr double kFlightSeconds = 2.0;
  static constexpr double kPathDelaySeconds = 0.01;
  static constexpr char kDefaultImage[] = "live_flower@2x";

  // The picture (null: the package picture `imageName`, "live_flower@2x" when empty) at the
  // origin with `size`.
  static std::shared_ptr<FlowerFlightView> make(const platform::ui::ImageRef& image, platform::ui::Size size,
                                                const std::string& imageName = {});
  FlowerFlightView(const platform::ui::Rect& frame, platform::ui::ImageRef image, std::string imageName);
  ~FlowerFlightView() override;
  std::string className() const override { return "QVFlowerImageView"; }

  void setStartPoint(platform::ui::Point point) override { startPoint_ = point; }
  void setEndPoint(platform::ui::Point point) override { endPoint_ = point; }
  void setDelegate(std::weak_ptr<QVFlowerViewDelegate> delegate) override { delegate_ = std::move(delegate); }
  void startAnimating() override;

  // Where the flower is `seconds` into its flight.
  [[nodiscard]] platform::ui::Point positionAt(double seconds) const;
  [[nodiscard]] bool isFlying() const { return timer_ != nullptr; }
  [[nodiscard]] const std::shared_ptr<platform::ui::ImageView>& imageView() const { return imageView_; }

 private:
  void tick();
  void land();

  platform::ui::ImageRef imageData_;
  std::string flowerImageName_;
  platform::ui::Point startPoint_;
  platform::ui::Point endPoint_;
  std::weak_ptr<QVFlowerViewDelegate> delegate_;
  std::shared_ptr<platform::ui::ImageView> imageView_;
  std::shared_ptr<platform::Timer> timer_;
  platform::TimePoint startedAt_{};
};
