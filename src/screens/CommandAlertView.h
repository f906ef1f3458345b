#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/BackCommand.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace platform::ui {
class Button;
class Control;
class ImageView;
class Label;
class LayoutBindings;
}  // namespace platform::ui

class CommandAlertView;
class NoPasteTextField;

// What an alert tells its owner; every method is optional. Held weakly by the alert.
// Button indices: left 0, right 1, middle 2.
class CommandAlertViewDelegate {
 public:
  virtual ~CommandAlertViewDelegate() = default;
  // A button was pressed (after the hide has started).
  virtual void commandAlert(CommandAlertView& /*alert*/, int64_t /*clickedBtnIndex*/) {}
  // A button was pressed (before the hide starts).
  virtual void commandAlertView(CommandAlertView& /*alert*/, int64_t /*willDismissWithButtonIndex*/) {}
  // The alert has disappeared (after the hide animation, or at once without animation).
  virtual void commandAlertDidDismissWithAlert(CommandAlertView& /*alert*/) {}
};

// The application's own alert: a view over the whole key window with a centred panel holding a
// title, an optional message and one middle button (type 1) or a left and a right button (other
// types); type 2 adds a text field between the title and the buttons. Its views come from the layout file
// "CommandAlertView"; the code sets the texts, the heights and the vertical positions. Callers tell their alerts apart
// by the view's tag.
//
// Showing adds the alert on top of the key window's subviews and shakes the panel in (0.5 s);
// a button press tells the delegate willDismiss, starts the 0.1 s hide, tells it clicked, and
// after the hide didDismiss, then the alert leaves the window. On windows shorter than 568 pt
// only the panel moves up (60 pt for a "取消" left button, 35 pt for "注册", 45 pt for an
// unchanged one-button alert); the backdrop still covers the whole window, so no touch reaches
// the screen below while the alert shows.
//
// Main thread only. Made with create(); the layout is read once per alert.
class CommandAlertView : public platform::ui::View,
                         public platform::ui::TextFieldDelegate,
                         public platform::ui::BackHandler {
 public:
  static constexpr char kLayoutName[] = "CommandAlertView";
  static constexpr int64_t kLeftButtonIndex = 0;
  static constexpr int64_t kRightButtonIndex = 1;
  static constexpr int64_t kMiddleButtonIndex = 2;
  static constexpr int kOneButtonType = 1;
  static constexpr int kTextInputType = 2;
  // Texts are measured wrapped at this width.
  static constexpr double kTextWidth = 215;
  static constexpr double kShakeSeconds = 0.5;
  static constexpr double kHideSeconds = 0.1;
  static constexpr double kHiddenScale = 0.5;
  // Below this window height the panel is moved up.
  static constexpr double kTallWindowHeight = 568;

  // Null (and the reason logged) when the layout file cannot be loaded.
  static std::shared_ptr<CommandAlertView> create(const std::optional<std::string>& title,
                                                  const std::optional<std::string>& message,
                                                  std::weak_ptr<CommandAlertViewDelegate> delegate, int32_t type);

  class Key {
    friend class CommandAlertView;
    Key() = default;
  };
  explicit CommandAlertView(Key);

  std::string className() const override { return "CommandAlertView"; }
  static const platform::ui::LayoutBindings& layoutBindings();

  // Nil parts leave the button unchanged; the left title is also stored as leftBtnStr().
  void setLeftButtonTitle(const std::optional<std::string>& title, const std::optional<std::string>& normalImageName,
                          const std::optional<std::string>& highlightImageName);
  void setRightButtonTitle(const std::optional<std::string>& title, const std::optional<std::string>& normalImageName,
                           const std::optional<std::string>& highlightImageName);
  void setMiddleButtonTitle(const std::optional<std::string>& title, const std::optional<std::string>& normalImageName,
                            const std::optional<std::string>& highlightImageName);
  void setRightButtonTitleBold(bool bold);

  void show();
  // A touch outside the panel hides the alert (only didDismiss follows).
  void enableTapDismiss(bool enabled) { bgViewEnabled_ = enabled; }
  // Hides without any button callback: animated by the hide animation, else didDismiss and
  // removal at once. The index is not used.
  void dismissWithClickedButtonIndex(int64_t index, bool animated);
  bool isVisible() const { return visible_; }
  // The back command (Escape): the one button of a one-button alert, else the left one (its
  // "取消" or "稍后再说").
  platform::ui::BackAnswer backAnswer() override {
    return visible_ ? platform::ui::BackAnswer::kGoes : platform::ui::BackAnswer::kPass;
  }
  bool handleBack() override;
  // What the text field holds.
  std::string stringOfTextFieldText() const;
  // Editing begins: the field gets its focus border.
  bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;

  // The height of `text` wrapped at 215 pt in `font`.
  static float heightWithString(const std::string& text, const platform::ui::Font& font);

  const std::optional<std::string>& leftBtnStr() const { return leftBtnStr_; }
  const std::optional<std::string>& middleBtnStr() const { return middleBtnStr_; }

  std::shared_ptr<platform::ui::View> contentView() const { return contentView_; }
  std::shared_ptr<platform::ui::ImageView> bgImageView() const { return bgImageView_; }
  std::shared_ptr<platform::ui::Label> titleLabel() const { return titleLabel_; }
  std::shared_ptr<platform::ui::Label> messageLabel() const { return messageLabel_; }
  std::shared_ptr<platform::ui::Button> leftButton() const { return leftButton_; }
  std::shared_ptr<platform::ui::Button> rightButton() const { return rightButton_; }
  std::shared_ptr<platform::ui::Button> middleButton() const { return middleButton_; }
  std::shared_ptr<NoPasteTextField> textField() const { return textField_; }

  void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event& event) override;

 private:
  void layOut(const std::optional<std::string>& title, const std::optional<std::string>& message, int32_t type);
  void leftButtonOnClick();
  void rightButtonOnClick();
  void middleButtonOnClick();
  void buttonPressed(int64_t index);
  void startHideAnimation();
  void finishDismissal();
  // How far the panel moves up on a short window.
  double panelLift() const;

  bool visible_ = false;
  bool bgViewEnabled_ = false;
  std::weak_ptr<CommandAlertViewDelegate> delegate_;
  std::optional<std::string> leftBtnStr_;
  std::optional<std::string> middleBtnStr_;
  // Outlets of the layout file.
  std::shared_ptr<platform::ui::View> contentView_;
  std::shared_ptr<platform::ui::ImageView> bgImageView_;
  std::shared_ptr<platform::ui::Label> titleLabel_;
  std::shared_ptr<platform::ui::Label> messageLabel_;
  std::shared_ptr<platform::ui::Button> leftButton_;
  std::shared_ptr<platform::ui::Button> rightButton_;
  std::shared_ptr<platform::ui::Button> middleButton_;
  std::shared_ptr<NoPasteTextField> textField_;
};
