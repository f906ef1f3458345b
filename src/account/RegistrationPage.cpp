/*
 * Form behaviour behind the registration pages: field focus, two check boxes, validation and the
 * closing login. A derived page's viewDidLoad calls configureForm and registers its fields with
 * setFocus, which makes this object their delegate. Editing callbacks then look the field up in
 * focus_, and both return-key callbacks end in the page's own returnIn. On submit, the page runs
 * passwordAndTermsPass and rememberPassword before sending, then hands the answer to
 * finishRegistration or showFailure, which both take down the waiting display.
 */
#include "account/RegistrationPage.h"

#include "account/AccountNotifications.h"
#include "account/AccountRules.h"
#include "account/ServProvisionViewController.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "foundation/KuvSkinManager.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

namespace {
// The form scrolls within this content size.
constexpr ui::Size kFormContentSize{320, 580};
}  // namespace

RegistrationPage::RegistrationPage(std::string nibName)
    : BaseUIViewController(std::move(nibName)), picture_(VerifyCodePicture::make()) {}

// Goes to picture_ directly: a virtual cleanOnBack called from a destructor would not reach a
// derived override anyway.
RegistrationPage::~RegistrationPage() { picture_->cleanOnBack(); }

void RegistrationPage::configureForm() {
  if (scrollBgView) scrollBgView->setContentSize(kFormContentSize);
  const auto self = std::static_pointer_cast<RegistrationPage>(shared_from_this());
  if (passwordTF) passwordTF->setSecureTextEntry(!showPS_);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // With cancelling on, a tap recognised here would take the touch away from the buttons and boxes
  // beneath; this way they still get it while the keyboard closes.
  tap->setCancelsTouchesInView(false);
  tap->addTarget(self, [](RegistrationPage& s, ui::GestureRecognizer&) { s.tapEvent(); });
  view()->addGestureRecognizer(tap);
}

// A null field is skipped, so a layout may lack it. The resting picture is shown at once, and the
// entry is keyed by the field's address, so setting the same field again replaces its pictures.
void RegistrationPage::setFocus(const std::shared_ptr<ui::TextField>& field, FieldFocus focus) {
  if (!field) return;
  field->setDelegate(std::static_pointer_cast<RegistrationPage>(shared_from_this()));
  focus.show(false);
  focus_[field.get()] = std::move(focus);
}

void RegistrationPage::textFieldDidBeginEditing(ui::TextField& field) {
  if (const auto it = focus_.find(&field); it != focus_.end()) it->second.show(true);
}

void RegistrationPage::textFieldDidEndEditing(ui::TextField& field) {
  if (const auto it = focus_.find(&field); it != focus_.end()) it->second.show(false);
}

bool RegistrationPage::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::Utf16Range,
                                                              std::string_view replacement) {
  // Only a replacement that is exactly one newline counts as the return key; longer text that
  // contains a newline is let through unchanged.
  if (replacement != "\n") return true;
  returnIn(field);
  return false;
}

bool RegistrationPage::textFieldShouldReturn(ui::TextField& field) {
  returnIn(field);
  return false;
}

// Fields are matched by address, and one outside the chain does nothing. With {password, nickname,
// code}, return in password focuses nickname and return in code submits. A null next entry ends
// the walk without moving the keyboard or submitting.
void RegistrationPage::moveOn(const ui::TextField& field, std::initializer_list<ui::TextField*> chain,
                              const std::function<void()>& submit) {
  for (auto it = chain.begin(); it != chain.end(); ++it) {
    if (*it != &field) continue;
    const auto next = std::next(it);
    if (next == chain.end()) {
      submit();
    } else if (*next) {
      (*next)->becomeFirstResponder();
    }
    return;
  }
}

bool RegistrationPage::focusFirstEmpty(std::initializer_list<ui::TextField*> fields) {
  for (auto* field : fields) {
    // Null entries are passed over and do not count as empty.
    if (field && field->text().empty()) {
      field->becomeFirstResponder();
      return true;
    }
  }
  return false;
}

void RegistrationPage::setThePasswordDisplayStatus() {
  showPS_ = !showPS_;
  if (passwordTF) passwordTF->setSecureTextEntry(!showPS_);
  if (showPSimageView) {
    showPSimageView->setImage(KuvSkinManager::sharedManager().imageNamed(showPS_ ? accounttexts::kCheckboxSelect
                                                                                 : accounttexts::kCheckboxNormal));
  }
}

void RegistrationPage::showBoxStatus() {
  showProvision_ = !showProvision_;
  if (showProvisionimageView) {
    showProvisionimageView->setImage(KuvSkinManager::sharedManager().imageNamed(
        showProvision_ ? accounttexts::kCheckboxSelect : accounttexts::kCheckboxNormal));
  }
  // Only unticking raises the alert. The box starts ticked, so the first tap shows it and the
  // second just ticks the box again.
  if (!showProvision_) {
    CommandAlertView::create(std::string(accounttexts::kAlertTitle), std::string(accounttexts::kMustAgreeTerms), {},
                             CommandAlertView::kOneButtonType)
        ->show();
  }
}

void RegistrationPage::openServiceTerms() {
  ui::endEditing(*view(), true);
  if (scrollBgView) scrollBgView->setContentOffset({0, 0}, true);
  customPushViewController(ServProvisionViewController::make());
}

void RegistrationPage::reloadVerificationCodeButtonEvent() {
  // Without a network no request starts, so the picture already on screen stays with its code.
  if (checkNetIsEnable()) {
    requestGetVerifyCookieData();
  } else {
    showAutoDismissTextAlert(std::string(accounttexts::kNoNetwork), view());
  }
}

void RegistrationPage::tapEvent() { ui::endEditing(*view(), true); }

void RegistrationPage::requestGetVerifyCookieData() { picture_->requestGetVerifyCookieData(); }

void RegistrationPage::cleanOnBack() { picture_->cleanOnBack(); }

bool RegistrationPage::passwordAndTermsPass() {
  // A missing password field is judged as an empty password. This check comes before the terms, so
  // when both fail only the password bubble appears.
  if (!accountrules::isValidPassword(passwordTF ? passwordTF->text() : std::string())) {
    showAutoDismissTextAlert(std::string(accounttexts::kBadPassword));
    return false;
  }
  if (!showProvision_) {
    showAutoDismissTextAlert(std::string(accounttexts::kTermsNotAgreed));
    return false;
  }
  return true;
}

// Success is judged by the user id held in UserManager, not by a response argument, so that id
// must be in place before the call. An empty one leaves the login state and the page's picture
// untouched.
bool RegistrationPage::finishRegistration(const std::function<void(const std::string& userId)>& announce) {
  KUV_ASSERT_MAIN_THREAD();
  hideWaitingHUD();
  auto& users = UserManager::shareUserManager();
  const std::string userId = users.userItem()->userID;
  if (userId.empty()) {
    showAutoDismissTextAlert(std::string(accounttexts::kRegisterFailed));
    return false;
  }
  // The page is done: its picture is renewed no more.
  cleanOnBack();
  users.setPlatType("1");
  // The password saved is the one remembered at sending, since the field may have been edited
  // while the answer was awaited.
  users.savingUserAccount(userId, sentPassword_);
  // The order matters to listeners: by the time the login notification goes out, the account is
  // saved, the container has been told and the login flag is set.
  announce(userId);
  users.setIsLogin(true);
  platform::NotificationCenter::defaultCenter().post(UserLoginSuccessNotification);
  return true;
}

void RegistrationPage::showFailure(const ResponsePtr& response) {
  hideWaitingHUD();
  // A null response is passed on as no text rather than dereferenced.
  showAutoDismissTextAlert(response ? std::optional<std::string>(response->errorInfo) : std::nullopt);
}
