/*
 * Drives the form that registers a new account by password, optional nickname and picture code.
 * viewDidLoad connects the shared form and fetches the first picture. The button, or return in the
 * last field, leads to registeredButtonEvent, which checks the input and sends the request. The
 * answer comes back to registerSucceeded, which completes the login and tells the delegate, or to
 * registerFailed, which renews the picture and shows the error.
 */
#include "account/UserKuvKuvRegisteredViewController.h"

#include "account/AccountNotifications.h"
#include "account/AccountRules.h"
#include "dataservice/UserCenterRequests.h"
#include "platform/Analytics.h"
#include "platform/WeakCallback.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"

namespace ui = platform::ui;
using KuvPage = UserKuvKuvRegisteredViewController;

std::shared_ptr<KuvPage> KuvPage::make() { return std::make_shared<KuvPage>(); }

const ui::LayoutBindings& KuvPage::layoutBindings() const {
  // RegistrationPage adds no table of its own, so the outlets and actions it shares are bound here
  // beside this page's. The texts are the layout's names and differ in their leading underscore,
  // so they must be kept exactly.
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<KuvPage>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("_kuvkuvRegisteredBg", &KuvPage::kuvkuvRegisteredBg)
          .outlet("_passwordTF", &KuvPage::passwordTF)
          .outlet("_niceNameTextField", &KuvPage::niceNameTextField)
          .outlet("_verificationCodeTF", &KuvPage::verificationCodeTF)
          .outlet("_veriCodeImageView", &KuvPage::veriCodeImageView)
          .outlet("_actIndictView", &KuvPage::actIndictView)
          .outlet("timerLabel", &KuvPage::timerLabel)
          .outlet("_showPSimageView", &KuvPage::showPSimageView)
          .outlet("_showProvisionimageView", &KuvPage::showProvisionimageView)
          .outlet("kuvPassWordBgImageView", &KuvPage::kuvPassWordBgImageView)
          .outlet("kuvMeckNameBgImageView", &KuvPage::kuvMeckNameBgImageView)
          .outlet("kuvVerifyCodeBgImageView", &KuvPage::kuvVerifyCodeBgImageView)
          .outlet("scrollBgView", &KuvPage::scrollBgView)
          .action("registeredButtonEvent:", &KuvPage::registeredButtonEvent)
          .action("reloadVerificationCodeButtonEvent:", &KuvPage::reloadVerificationCodeButtonEvent)
          .action("setThePasswordDisplayStatus:", &KuvPage::setThePasswordDisplayStatus)
          .action("showBoxStatus:", &KuvPage::showBoxStatus)
          .action("openServiceTerms:", &KuvPage::openServiceTerms)
          .action("tapEvent:", &KuvPage::tapEvent);
  return table;
}

void KuvPage::viewDidLoad() {
  RegistrationPage::viewDidLoad();
  configureForm();
  // The picture gets its views before the first fetch, so the result has somewhere to appear.
  picture().setViews(veriCodeImageView, actIndictView, timerLabel);
  requestGetVerifyCookieData();
  using accounttexts::kCodeHighlight, accounttexts::kCodeNormal, accounttexts::kInputHighlight,
      accounttexts::kInputNormal;
  setFocus(passwordTF, {kuvPassWordBgImageView, kInputHighlight, kInputNormal});
  setFocus(niceNameTextField, {kuvMeckNameBgImageView, kInputHighlight, kInputNormal});
  setFocus(verificationCodeTF, {kuvVerifyCodeBgImageView, kCodeHighlight, kCodeNormal});
}

void KuvPage::timerStop() { picture().timerStop(); }

void KuvPage::returnIn(ui::TextField& field) {
  // The chain follows the order password, nickname, code. It is also the order to update when a
  // field is added, since a field left out would ignore the return key.
  moveOn(field, {passwordTF.get(), niceNameTextField.get(), verificationCodeTF.get()},
         [this] { registeredButtonEvent(); });
}

void KuvPage::registeredButtonEvent() {
  // Counted on every press, before any check, so the figure includes attempts that are never sent.
  platform::Analytics::shared().event("userRegister", {{"label", "普通注册"}});
  if (!passwordTF || !verificationCodeTF || !niceNameTextField) return;
  // The nickname is left out because it is optional. An empty password or code just takes the
  // keyboard, with no bubble, and the format checks wait until both are filled.
  if (focusFirstEmpty({passwordTF.get(), verificationCodeTF.get()})) return;
  if (!passwordAndTermsPass()) return;
  const std::string nickname = niceNameTextField->text();
  if (!accountrules::isValidNickname(nickname)) {
    showAutoDismissTextAlert(std::string(kBadNickname), view());
    return;
  }
  ui::endEditing(*view(), true);
  showWaitingHUD();
  // Must come before the request: finishRegistration saves this copy with the new account when the
  // answer arrives.
  rememberPassword(passwordTF->text());
  const auto self = std::static_pointer_cast<KuvPage>(shared_from_this());
  UserCenterRequests::userRegisterRequestWithUserName(
      "", nickname, passwordTF->text(), verificationCodeTF->text(), picture().verifyCode(), self,
      platform::bindWeak(self, &KuvPage::registerSucceeded), platform::bindWeak(self, &KuvPage::registerFailed));
}

void KuvPage::registerSucceeded(const ResponsePtr& /*response*/) {
  // Locked once and held for the whole call, so the delegate cannot vanish before it is told. If
  // it is already gone, the login still completes without the announcement.
  const auto delegate = delegate_.lock();
  finishRegistration([&delegate](const std::string& userId) {
    if (delegate) delegate->requestKuvKuvRegesterSuccessWithUserAccount(userId, accounttexts::kRegisterTips);
  });
}

void KuvPage::registerFailed(const ResponsePtr& response) {
  // A new picture is requested before the error is shown, so the next attempt can use a new code.
  requestGetVerifyCookieData();
  showFailure(response);
}
