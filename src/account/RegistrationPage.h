#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "account/FieldFocus.h"
#include "account/VerifyCodePicture.h"
#include "dataservice/ResponseItem.h"
#include "platform/ui/TextField.h"
#include "screens/BaseUIViewController.h"
#include "screens/CommandAlertView.h"

namespace platform::ui {
class ActivityIndicatorView;
class Label;
class ScrollView;
}  // namespace platform::ui

// What the two registration pages share: the password field with its show-password box, the
// terms box and link, the field pictures while editing, the picture code with its renewal, and
// the end of a successful registration (the new user logged in, the keychain given the new
// KuvKuv number and the typed password, the container told). Each page adds its own form.
// Its view lives inside the registration container. Main thread only.
class RegistrationPage : public BaseUIViewController,
                         public platform::ui::TextFieldDelegate,
                         public CommandAlertViewDelegate {
 public:
  explicit RegistrationPage(std::string nibName);
  ~RegistrationPage() override;

  // Shown in the form: the password in clear, the terms agreed.
  [[nodiscard]] bool showPS() const { return showPS_; }
  [[nodiscard]] bool showProvision() const { return showProvision_; }
  [[nodiscard]] VerifyCodePicture& picture() const { return *picture_; }

  // Actions shared by both layouts.
  void setThePasswordDisplayStatus();
  void showBoxStatus();
  void openServiceTerms();
  void reloadVerificationCodeButtonEvent();
  void tapEvent();
  // Fetches a picture now.
  void requestGetVerifyCookieData();
  // Leaving registration: the page's timers stop.
  virtual void cleanOnBack();

  // Field pictures while editing; a refused "\n" moves on (returnIn).
  void textFieldDidBeginEditing(platform::ui::TextField& field) override;
  void textFieldDidEndEditing(platform::ui::TextField& field) override;
  bool textFieldShouldChangeCharactersInRange(platform::ui::TextField& field, platform::ui::Utf16Range range,
                                              std::string_view replacement) override;
  bool textFieldShouldReturn(platform::ui::TextField& field) override;

  std::shared_ptr<platform::ui::TextField> passwordTF;
  std::shared_ptr<platform::ui::ImageView> showPSimageView;
  std::shared_ptr<platform::ui::ImageView> showProvisionimageView;
  std::shared_ptr<platform::ui::ScrollView> scrollBgView;

 protected:
  // Each field's pictures, set up in viewDidLoad by the page.
  void setFocus(const std::shared_ptr<platform::ui::TextField>& field, FieldFocus focus);
  // The return key in a field of the page.
  virtual void returnIn(platform::ui::TextField& field) = 0;
  // The return key along `chain`: in a field, the keyboard moves to the next; in the last,
  // `submit` runs.
  static void moveOn(const platform::ui::TextField& field, std::initializer_list<platform::ui::TextField*> chain,
                     const std::function<void()>& submit);
  // The first empty field of `fields` takes the keyboard; true when there was one.
  static bool focusFirstEmpty(std::initializer_list<platform::ui::TextField*> fields);
  // The password rule and the terms, in the order both pages check them after their own;
  // false (with its bubble) when one fails.
  bool passwordAndTermsPass();
  // A successful answer: true when it carried a user id (the user is then logged in and
  // `announce` has told the container); false after the "注册失败,请重试" bubble.
  bool finishRegistration(const std::function<void(const std::string& userId)>& announce);
  void showFailure(const ResponsePtr& response);
  void configureForm();

 private:
  std::shared_ptr<VerifyCodePicture> picture_;
  std::map<const platform::ui::TextField*, FieldFocus> focus_;
  bool showPS_ = false;
  bool showProvision_ = true;
  std::string sentPassword_;

 protected:
  // The password of the registration under way (kept for the keychain).
  void rememberPassword(std::string password) { sentPassword_ = std::move(password); }
};
