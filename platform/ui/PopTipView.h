#pragma once

#include <memory>
#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

namespace platform::ui {

class PopTipView;

// Told when the user has dismissed a bubble with a tap (not when code dismissed it). Held
// weakly.
class PopTipViewDelegate {
 public:
  virtual ~PopTipViewDelegate() = default;
  virtual void popTipViewWasDismissedByUser(PopTipView& /*popTipView*/) {}
};

// Where the bubble's pointer points (values as the screens write them: 2 is down).
enum class PointDirection { Any = 0, Up = 1, Down = 2 };

// The pointer bubble: a caller's view in a rounded bubble with a pointer, presented pointing at
// a target view inside a container view.
//
// Geometry (container coordinates): the pointer's tip sits kTopMargin off the target's top
// (pointing down, the bubble above) or bottom (pointing up, the bubble below), at the target's
// middle; Any points down when the bubble fits above the target, else up. The bubble is the
// content plus `cornerRadius` of padding on every side, centred on the tip and kept
// kSidePadding inside the container. The bubble view covers the bubble and the pointer, or the
// whole container when `dismissTapAnywhere` is on.
//
// Touches: a touch that reaches the bubble view itself (the bubble, the pointer, the rest of
// the container when dismissTapAnywhere, or content that passes touches on) dismisses it,
// animated, and tells the delegate. Content that handles its own touches (a table) keeps them.
//
// has3DStyle is kept for callers and not drawn. Main thread only; make it with std::make_shared.
class PopTipView : public View {
 public:
  static constexpr char kClassName[] = "PopTipView";
  static constexpr double kPointerSize = 12;  // the pointer's height and half its base
  static constexpr double kTopMargin = 2;     // between the tip and the target
  static constexpr double kSidePadding = 2;   // between the bubble and the container's sides
  static constexpr double kFadeSeconds = 0.15;

  explicit PopTipView(std::shared_ptr<View> customView);
  ~PopTipView() override;
  std::string className() const override { return kClassName; }

  std::shared_ptr<View> customView() const { return custom_; }

  PointDirection preferredPointDirection() const { return preferred_; }
  void setPreferredPointDirection(PointDirection direction) { preferred_ = direction; }
  // The direction chosen by the last presentation.
  PointDirection pointDirection() const { return direction_; }

  bool has3DStyle() const { return has3DStyle_; }
  void setHas3DStyle(bool on) { has3DStyle_ = on; }
  bool hasShadow() const { return hasShadow_; }
  void setHasShadow(bool on);
  bool hasGradientBackground() const { return hasGradient_; }
  void setHasGradientBackground(bool on);
  bool dismissTapAnywhere() const { return dismissTapAnywhere_; }
  void setDismissTapAnywhere(bool on) { dismissTapAnywhere_ = on; }
  double bubbleCornerRadius() const { return cornerRadius_; }
  void setBubbleCornerRadius(double radius);
  double bubbleBorderWidth() const { return borderWidth_; }
  void setBubbleBorderWidth(double width);
  Color bubbleBorderColor() const { return borderColor_; }
  void setBubbleBorderColor(Color color);
  // The bubble's fill (the view's own background stays clear).
  Color bubbleColor() const { return bubbleColor_; }
  void setBubbleColor(Color color);

  void setDelegate(std::weak_ptr<PopTipViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<PopTipViewDelegate> delegate() const { return delegate_.lock(); }

  // Adds the bubble to `container` pointing at `target` (which should be inside it); fades in
  // when animated. Nothing without both views.
  void presentPointingAtView(const std::shared_ptr<View>& target, const std::shared_ptr<View>& container,
                             bool animated);
  // Fades out (when animated) and leaves the container; the delegate hears nothing.
  void dismissAnimated(bool animated);
  bool isPresented() const { return presented_; }

  // The bubble and the pointer's tip in this view's coordinates (after presentation).
  Rect bubbleRect() const { return bubble_; }
  Point pointerTip() const { return tip_; }

  void touchesBegan(const TouchSet& touches, const Event& event) override;
  void draw(GraphicsContext& context, const Rect& dirty) override;

 private:
  Path bubblePath() const;
  void updateShadow();

  std::shared_ptr<View> custom_;
  std::weak_ptr<PopTipViewDelegate> delegate_;
  PointDirection preferred_ = PointDirection::Any;
  PointDirection direction_ = PointDirection::Down;
  bool has3DStyle_ = true;
  bool hasShadow_ = true;
  bool hasGradient_ = true;
  bool dismissTapAnywhere_ = false;
  double cornerRadius_ = 10;
  double borderWidth_ = 1;
  Color borderColor_ = Color::black();
  Color bubbleColor_ = Color::rgb255(50, 50, 50);
  Rect bubble_;
  Point tip_;
  bool presented_ = false;
  unsigned generation_ = 0;  // a dismissal's fade ends only the presentation it belongs to
};

}  // namespace platform::ui
