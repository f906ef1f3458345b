#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ModalAlertView.h"

namespace platform::ui {

class CustomAlertView;

// Told once an alert has gone from the screen. Held weakly.
class CustomAlertViewDelegate {
 public:
  virtual ~CustomAlertViewDelegate() = default;
  virtual void customAlertViewDidDismiss(CustomAlertView& /*alert*/) {}
};

// An alert around a caller's content view: a title, the content, an optional cancel button
// (index 0, it dismisses the alert) and added buttons whose handlers run on a tap and decide
// themselves whether to dismiss. Fonts and colours start from defaultAppearance(), which a
// screen sets once (the room screen's fonts), and can be changed per alert. It shows in its
// own window at ModalAlertView::kLevel (2000, above the level 1996 that the room screen's
// connection alerts respect). Main thread only; make it with std::make_shared.
class CustomAlertView : public ModalAlertView {
 public:
  using Handler = std::function<void(CustomAlertView&)>;

  struct Appearance {
    Font titleFont = Font::boldSystemFont(17);
    Font cancelButtonFont = Font::boldSystemFont(17);
    Font buttonFont = Font::systemFont(17);
    Color titleColor = Color::black();
    Color cancelButtonColor = kButtonBlue;
    Color buttonColor = kButtonBlue;
  };
  // What new alerts start from; changing it does not change alerts already made.
  static Appearance& defaultAppearance();

  CustomAlertView(std::string title, std::shared_ptr<View> contentView, std::optional<std::string> cancelButtonTitle,
                  std::weak_ptr<CustomAlertViewDelegate> delegate);
  std::string className() const override { return "CustomAlertView"; }

  // Adds a button after the others; `type` is kept for the caller (the kit draws every added
  // button alike). Answers its index.
  int addButton(const std::string& title, int type, Handler handler);
  int buttonTypeAtIndex(int index) const;
  int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }

  void setCancelButtonFont(const Font& font);
  void setCancelButtonColor(Color color);
  // Of every added button, those added later included.
  void setButtonFont(const Font& font);
  void setButtonColor(Color color);

  std::shared_ptr<View> contentView() const { return content_; }
  void setDelegate(std::weak_ptr<CustomAlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

  void dismiss(bool animated) { dismissWithButtonIndex(-1, animated); }

  static std::vector<std::shared_ptr<CustomAlertView>> visible() { return visibleAlerts<CustomAlertView>(); }

 protected:
  void buttonPressed(int index) override;
  void didDismiss(int buttonIndex) override;

 private:
  struct Added {
    int type = 0;
    Handler handler;
  };
  std::shared_ptr<View> content_;
  std::weak_ptr<CustomAlertViewDelegate> delegate_;
  bool hasCancel_ = false;
  std::vector<Added> added_;  // in button order after the cancel button
  Appearance style_;
};

}  // namespace platform::ui
