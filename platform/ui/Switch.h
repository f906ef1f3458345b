#pragma once

#include "platform/ui/Control.h"

namespace platform::ui {

// An on/off control of the device's fixed size. A touch up inside flips it and sends value
// changed after the touch's own actions.
//
// Colours: the track is filled with the on-tint while on; while off it is filled with the
// inactive colour and outlined with the tint, and while a finger holds it off it is filled with
// the active colour. The thumb is filled with the thumb tint over a shadow of the thumb-shadow
// colour (the view's own layer shadow is another thing).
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
  Color tintColor() const { return tint_; }
  void setTintColor(Color color);
  Color thumbTintColor() const { return thumbTint_; }
  void setThumbTintColor(Color color);
  Color activeColor() const { return active_; }
  void setActiveColor(Color color);
  Color inactiveColor() const { return inactive_; }
  void setInactiveColor(Color color);
  Color thumbShadowColor() const { return shadow_; }
  void setThumbShadowColor(Color color);

  Size sizeThatFits(Size) const override { return kSize; }
  void draw(GraphicsContext& context, const Rect& dirty) override;

  static constexpr Size kSize{51, 31};

 protected:
  unsigned willSendTouchUpInside() override;

 private:
  // Sets one colour and redraws.
  void setColor(Color& slot, Color color);

  bool on_ = false;
  Color onTint_ = Color::rgb255(76, 217, 100);
  Color tint_ = Color::rgb255(229, 229, 229);
  Color thumbTint_ = Color::white();
  Color active_ = Color::rgb255(229, 229, 229);
  Color inactive_ = Color::white();
  Color shadow_ = Color::black().withAlpha(0.25);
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
