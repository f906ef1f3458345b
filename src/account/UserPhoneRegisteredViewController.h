#pragma once

#include <memory>
#include <string>

#include "account/RegistrationPage.h"

namespace platform {
class Timer;
}

// Told by the phone page when a registration succeeded, and when its picture-code popup opens
// or closes (the container covers its top bar meanwhile).
class UserPhoneRegisteredViewControllerDelegate {
 public:
  virtual ~UserPhoneRegisteredViewControllerDelegate() = default;
  virtual void phoneNumberRegisterRequestSuccessWithUserAccount(const std::string& account,
                                                                const std::string& tips) = 0;
  virtual void isShowThePopupWindow(bool shown) = 0;
};

// Registration by mobile number: the get-code control opens a popup with a picture code; once it
// is typed, the SMS code is requested ("user/getMsgCode.do") and a 60 s wait follows before
// another may be asked for ("获取验证码%d", then "重新获取"). Registration sends the number, the
// password and the SMS code ("user/regbyphone.do"); the new account is a KuvKuv number.
// Layout "UserPhoneRegisteredViewController". Main thread only.
class UserPhoneRegisteredViewController : public RegistrationPage {
 public:
  static constexpr char kLayoutName[] = "UserPhoneRegisteredViewController";
  static constexpr int kSmsWaitSeconds = 60;
  static constexpr char kBadNumber[] = "请输入正确格式的手机号";
  static constexpr char kBadPictureCode[] = "请输入正确的验证码";
  static constexpr char kSmsSent[] = "短信验证码已发送至您的手机，请查收";
  static constexpr char kAskAgain[] = "重新获取";
  static constexpr double kPopupEntranceSeconds = 0.5;
  static constexpr double kPopupCloseSeconds = 0.1;
  // On a 568-point screen the popup panel sits this much lower the first time it opens.
  static constexpr double kTallScreenPanelShift = 80;

  static std::shared_ptr<UserPhoneRegisteredViewController> make();
  UserPhoneRegisteredViewController() : RegistrationPage(kLayoutName) {}
  ~UserPhoneRegisteredViewController() override;
  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;

  void setDelegate(std::weak_ptr<UserPhoneRegisteredViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // Actions.
  void getVerificationCodeButtonEvent();
  void sendMessageAuthenticationCode();
  void tapTheBackgroundView();
  void tapTheBackgroundViewAction();
  void registeredButtonEvent();
  void cleanOnBack() override;

  [[nodiscard]] bool canRequestImageVerify() const { return canRequestImageVerify_; }
  [[nodiscard]] int smsInterval() const { return interval_; }
  [[nodiscard]] bool popupShown() const { return popupShown_; }

  std::shared_ptr<platform::ui::View> phoneRegisteredBg;
  std::shared_ptr<platform::ui::TextField> phoneTextField;
  std::shared_ptr<platform::ui::TextField> verificationCodeTF;
  std::shared_ptr<platform::ui::Label> getVeriCodeLab;
  std::shared_ptr<platform::ui::ImageView> phoneNumberBgImageView;
  std::shared_ptr<platform::ui::ImageView> phonePassWordBgImageView;
  std::shared_ptr<platform::ui::ImageView> phoneVerifyCodeBgImageView;
  std::shared_ptr<platform::ui::View> backgroundView;
  std::shared_ptr<platform::ui::View> customAlterView;
  std::shared_ptr<platform::ui::TextField> verifyCodeTextField;
  std::shared_ptr<platform::ui::ImageView> verifyCodeImageView;
  std::shared_ptr<platform::ui::ActivityIndicatorView> actIndictView;
  std::shared_ptr<platform::ui::Label> timerLabel;

 protected:
  void returnIn(platform::ui::TextField& field) override;

 private:
  void openPopup();
  void closePopup();
  void smsSent(const ResponsePtr& response);
  void smsRefused(const ResponsePtr& response);
  void smsTick();
  void registerSucceeded(const ResponsePtr& response);
  void registerFailed(const ResponsePtr& response);
  void tellPopup(bool shown);

  std::weak_ptr<UserPhoneRegisteredViewControllerDelegate> delegate_;
  std::shared_ptr<platform::Timer> timer_;
  int interval_ = kSmsWaitSeconds;
  bool canRequestImageVerify_ = true;
  bool popupShown_ = false;
  bool backdropAdded_ = false;
};
