#pragma once

#include <memory>
#include <string>

#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"

namespace platform::ui {

class Label;
class ProgressHUD;

// Told when a HUD has finished hiding. Held weakly.
class ProgressHUDDelegate {
 public:
  virtual ~ProgressHUDDelegate() = default;
  virtual void hudWasHidden(ProgressHUD& /*hud*/) {}
};

// The waiting overlay: a view (usually the size of the view it covers) that swallows touches
// and shows, in its middle, a rounded dark panel with an indicator (a spinning wait indicator
// unless another view is set) and an optional one-line label below it.
//
// show / hide fade the whole overlay in and out (kFadeSeconds when animated). After a hide has
// finished (at the end of the fade, at once when not animated, or on the next turn of the loop
// when the fade was cut short by taking the overlay out of its tree) the overlay is hidden and
// the delegate hears hudWasHidden once for that hide; a second hide while hiding or hidden does
// nothing. hide(animated, delay) is a delayed call that holds the overlay weakly: it is never
// cancelled by a later show (the caller's screens rely on that), and does nothing once the
// overlay is gone or already hidden.
//
// Main thread only. Make it with std::make_shared.
class ProgressHUD : public View {
 public:
  static constexpr char kClassName[] = "ProgressHUD";
  static constexpr double kFadeSeconds = 0.3;
  // Space between the panel's edge and its content, and between indicator and label.
  static constexpr double kMargin = 20;
  static constexpr double kLabelGap = 4;
  static constexpr double kPanelCornerRadius = 10;

  explicit ProgressHUD(const Rect& frame);
  ~ProgressHUD() override;
  std::string className() const override { return kClassName; }

  // The indicator in the middle of the panel; a started white wait indicator by default. A
  // caller's view (an animated picture) is shown as it is: the caller starts it.
  std::shared_ptr<View> indicator() const { return indicator_; }
  void setIndicator(std::shared_ptr<View> indicator);

  // Opacity of the panel's dark fill, 0…1 (0.8 by default).
  double opacity() const { return opacity_; }
  void setOpacity(double opacity);
  // Whether the rounded panel is drawn at all (on by default); the indicator and the label
  // stay when it is off.
  bool drawsPanel() const { return drawsPanel_; }
  void setDrawsPanel(bool draws);
  Color panelColor() const { return panelColor_; }
  void setPanelColor(Color color);

  // One line under the indicator; empty shows none.
  const std::string& labelText() const;
  void setLabelText(std::string text);
  void setLabelFont(Font font);

  void setDelegate(std::weak_ptr<ProgressHUDDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<ProgressHUDDelegate> delegate() const { return delegate_.lock(); }

  void show(bool animated);
  void hide(bool animated);
  void hide(bool animated, double delaySeconds);
  // Shown, or fading in; false once a hide has begun.
  bool isShowing() const { return showing_; }

  // The panel's rectangle in the overlay's bounds (indicator, label and margins).
  Rect panelRect() const;

  void layoutSubviews() override;
  void draw(GraphicsContext& context, const Rect& dirty) override;

 protected:
  void didMoveToSuperview() override;

 private:
  void ensureContent();
  void finishHide();

  std::shared_ptr<View> indicator_;
  std::shared_ptr<Label> label_;
  std::weak_ptr<ProgressHUDDelegate> delegate_;
  double opacity_ = 0.8;
  bool drawsPanel_ = true;
  Color panelColor_ = Color::black();
  bool showing_ = false;
  // Counts hides, so that the completion of an older fade does not finish a newer show.
  unsigned generation_ = 0;
};

}  // namespace platform::ui
