#pragma once

#include "platform/ui/Control.h"

namespace platform::ui {

// An on/off control of the device's fixed size. A touch up inside flips it and sends value
// changed after the touch's own actions.
class Switch : public Control {
 public:
  Switch();
  explicit Switch(const Rect& frame);  // only the origin is used
  std::string className() const override { return "UISwitch"; }

  bool isOn() const { return on_; }
  // Setting it in code sends no event.
  void setOn(bool on, bool animated = false);
  Color onTintColor() const { return onTint_; }
  void setOnTintColor(Color color);

  Size sizeThatFits(Size) const override { return kSize; }
  void draw(GraphicsContext& context, const Rect& dirty) override;

  static constexpr Size kSize{51, 31};

 protected:
  unsigned willSendTouchUpInside() override;

 private:
  bool on_ = false;
  Color onTint_ = Color::rgb255(76, 217, 100);
};

// The spinning wait indicator. Hidden while stopped unless told otherwise.
class ActivityIndicatorView : public View {
 public:
  enum class Style { WhiteLarge, White, Gray };
  explicit ActivityIndicatorView(Style style = Style::White);
  std::string className() const override { return "UIActivityIndicatorView"; }

  Style style() const { return style_; }
  void setStyle(Style style);
  Color color() const { return color_; }
  void setColor(Color color);
  bool hidesWhenStopped() const { return hidesWhenStopped_; }
  void setHidesWhenStopped(bool hides);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const { return animating_; }

  Size sizeThatFits(Size size) const override;
  void draw(GraphicsContext& context, const Rect& dirty) override;

  static constexpr char kSpinAnimationKey[] = "ui.activitySpin";

 private:
  Style style_;
  Color color_;
  bool hidesWhenStopped_ = true;
  bool animating_ = false;
};

}  // namespace platform::ui
