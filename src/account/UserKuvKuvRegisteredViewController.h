#pragma once

#include <memory>
#include <string>

#include "account/RegistrationPage.h"

// Told by the account-number page when a registration succeeded.
class UserKuvKuvRegisteredViewControllerDelegate {
 public:
  virtual ~UserKuvKuvRegisteredViewControllerDelegate() = default;
  virtual void requestKuvKuvRegesterSuccessWithUserAccount(const std::string& account, const std::string& tips) = 0;
};

// Registration of a new KuvKuv number: a password, an optional nickname and the picture code,
// sent with "user/reg.do". The picture is fetched when the page starts and renewed every 60 s.
// Layout "UserKuvKuvRegisteredViewController". Main thread only.
class UserKuvKuvRegisteredViewController : public RegistrationPage {
 public:
  static constexpr char kLayoutName[] = "UserKuvKuvRegisteredViewController";
  static constexpr char kBadNickname[] = "亲，昵称长度为4—20字符范围内哦";

  static std::shared_ptr<UserKuvKuvRegisteredViewController> make();
  UserKuvKuvRegisteredViewController() : RegistrationPage(kLayoutName) {}
  const platform::ui::LayoutBindings& layoutBindings() const override;
  void viewDidLoad() override;

  void setDelegate(std::weak_ptr<UserKuvKuvRegisteredViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // The count-down stops (the phone page was chosen).
  void timerStop();

  void registeredButtonEvent();

  std::shared_ptr<platform::ui::View> kuvkuvRegisteredBg;
  std::shared_ptr<platform::ui::TextField> niceNameTextField;
  std::shared_ptr<platform::ui::TextField> verificationCodeTF;
  std::shared_ptr<platform::ui::ImageView> veriCodeImageView;
  std::shared_ptr<platform::ui::ActivityIndicatorView> actIndictView;
  std::shared_ptr<platform::ui::Label> timerLabel;
  std::shared_ptr<platform::ui::ImageView> kuvPassWordBgImageView;
  std::shared_ptr<platform::ui::ImageView> kuvMeckNameBgImageView;
  std::shared_ptr<platform::ui::ImageView> kuvVerifyCodeBgImageView;

 protected:
  void returnIn(platform::ui::TextField& field) override;

 private:
  void registerSucceeded(const ResponsePtr& response);
  void registerFailed(const ResponsePtr& response);

  std::weak_ptr<UserKuvKuvRegisteredViewControllerDelegate> delegate_;
};
