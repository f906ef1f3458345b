#pragma once

#include <memory>

#include "account/FieldFocus.h"
#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "platform/ui/TextField.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"

namespace platform::ui {
class Button;
struct KeyboardChange;
}  // namespace platform::ui

// The own-account login: a KuvKuv number and a password (filled from the keychain's last
// successful login), sent with "user/login.do" behind a progress alert whose button drops the
// answer. A success logs the user in, saves both in the keychain and pops this screen and the
// hub under it. Layout "UserKuvLoginViewController". Main thread only.
class UserKuvLoginViewController : public BaseUIViewController,
                                   public platform::ui::TextFieldDelegate,
                                   public CommandAlertViewDelegate {
 public:
  static constexpr char kLayoutName[] = "UserKuvLoginViewController";
  static constexpr int kProgressAlertTag = 100;
  static constexpr char kProgressTitle[] = "正在登录,请稍后...";
  // Where the form panel sits with the keyboard up and down.
  static constexpr double kPanelTopWithKeyboard = 61;
  static constexpr double kPanelTop = 74;

  static std::shared_ptr<UserKuvLoginViewController> make();
  UserKuvLoginViewController();
  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;

  // Actions of the layout.
  void loginButtonEvent();
  void backButtonEvent();

  // Text fields.
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  bool textFieldShouldChangeCharactersInRange(platform::ui::TextField& field, platform::ui::Utf16Range range,
                                              std::string_view replacement) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;
  // The progress alert.
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  [[nodiscard]] std::shared_ptr<CommandAlertView> progressAlert() const { return alertview_; }

  std::shared_ptr<platform::ui::View> bgView;
  std::shared_ptr<platform::ui::TextField> accountTextField;
  std::shared_ptr<platform::ui::TextField> passwordTextField;
  std::shared_ptr<platform::ui::Button> loginButton;
  std::shared_ptr<platform::ui::ImageView> accountBgImage;
  std::shared_ptr<platform::ui::ImageView> passwordBgImage;

 private:
  void returnIn(platform::ui::TextField& field);
  void loginSucceeded(const ResponsePtr& response);
  void loginFailed(const ResponsePtr& response);
  void keyboardWillShow(const platform::ui::KeyboardChange& change);
  void keyboardWillHide(const platform::ui::KeyboardChange& change);
  void movePanelTo(double top, double duration);
  void resignFields();

  std::shared_ptr<CommandAlertView> alertview_;
  std::string sentAccount_;
  std::string sentPassword_;
  platform::ObserverToken keyboardShow_;
  platform::ObserverToken keyboardHide_;
};
