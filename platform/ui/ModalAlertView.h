#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/BackCommand.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

class Button;
class Label;

// The common part of the kit's alerts: a dimmed screen in a window of its own (kLevel, above
// the application's windows, made key) with a white rounded card in the middle: a title, a
// body view and the buttons, rounded bars inside the card (two side by side, any other number
// stacked), drawn as the application's own alert draws them.
//
// show() fades the alert in; a button press goes to the subclass (pressButton does what a
// finger on the button does, for tests and the headless client); a dismissal fades it out,
// closes the window (the key goes back) and then tells the subclass. The window holds the
// alert while it shows, so a caller need not keep it. visibleAlerts<T>() lists what shows.
//
// Main thread only; make alerts with std::make_shared.
class ModalAlertView : public View, public BackHandler {
 public:
  static constexpr double kLevel = kWindowLevelAlert;
  static constexpr double kPanelWidth = 270;
  static constexpr double kPadding = 16;
  static constexpr double kButtonHeight = 40;
  static constexpr double kFadeSeconds = 0.2;
  static constexpr Color kButtonBlue = Color::rgb255(0, 122, 255);

  ~ModalAlertView() override;

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  void setTitleFont(Font font);
  void setTitleColor(Color color);

  int numberOfButtons() const { return int(buttons_.size()); }
  // The title of a button; empty for an index out of range.
  std::string buttonTitleAtIndex(int index) const;
  // The button a finger would tap; null for an index out of range.
  std::shared_ptr<Button> buttonAtIndex(int index) const;

  void show();
  bool isVisible() const { return visible_; }
  // Fading out after a dismissal (still visible meanwhile).
  bool isDismissing() const { return dismissing_; }
  // What a tap on the button does; nothing for an index out of range or while not visible.
  void pressButton(int index);

  // The panel in the alert's coordinates (after layout).
  Rect panelFrame() const;

  // The back command (Escape) presses the alert's back button while it shows; an alert with no
  // button holds it.
  BackAnswer backAnswer() override;
  bool handleBack() override;

  void layoutSubviews() override;

  // Every alert of type T that shows now, oldest first.
  template <class T>
  static std::vector<std::shared_ptr<T>> visibleAlerts() {
    std::vector<std::shared_ptr<T>> out;
    for (const auto& v : shownContents()) {
      if (auto a = std::dynamic_pointer_cast<T>(v)) out.push_back(std::move(a));
    }
    return out;
  }

 protected:
  explicit ModalAlertView(std::string title);

  // Adds a button at the end of the row; answers its index.
  int appendButton(const std::string& title, const Font& font, Color color);
  void setButtonStyle(int index, const Font& font, Color color);
  // The view between the title and the buttons (a message, a caller's content).
  void setBody(std::shared_ptr<View> body);
  // Fades out and closes; `buttonIndex` (-1 for none) is handed to didDismiss. Nothing while
  // not visible or already going.
  void dismissWithButtonIndex(int buttonIndex, bool animated);

  virtual void buttonPressed(int index) = 0;
  // The button the back command presses: the cancel button where there is one, else the first.
  virtual int backButtonIndex() const { return 0; }
  virtual void didDismiss(int /*buttonIndex*/) {}

 private:
  static std::vector<std::shared_ptr<View>> shownContents();
  void buildTree();
  void finishDismiss(int buttonIndex);

  std::string title_;
  std::shared_ptr<View> dim_;
  std::shared_ptr<View> panel_;
  std::shared_ptr<Label> titleLabel_;
  std::shared_ptr<View> body_;
  std::vector<std::shared_ptr<Button>> buttons_;
  bool visible_ = false;
  bool dismissing_ = false;
};

}  // namespace platform::ui
