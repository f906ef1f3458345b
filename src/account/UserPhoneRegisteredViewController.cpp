/*
 * Handles registration by phone number in two stages that share the form's fields. First
 * getVerificationCodeButtonEvent checks the number, asks for a picture code and opens the popup;
 * sendMessageAuthenticationCode then trades the typed picture code for an SMS. smsSent closes the
 * popup and starts a one-second timer, during which canRequestImageVerify_ blocks further
 * requests. Finally registeredButtonEvent checks the whole form and sends it, and the delegate
 * hears of a success. Each opening or closing of the popup is also reported through tellPopup,
 * which the container relies on to cover its top bar.
 */
#include "account/UserPhoneRegisteredViewController.h"

#include "account/AccountNotifications.h"
#include "account/AccountRules.h"
#include "dataservice/UserCenterRequests.h"
#include "platform/Analytics.h"
#include "platform/MainThread.h"
#include "platform/Timer.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SpringIn.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;
using PhonePage = UserPhoneRegisteredViewController;

namespace {
// Compared for equality in openPopup, so only a screen of exactly this height gets the panel
// shift.
constexpr double kTallScreenHeight = 568;
constexpr double kClosedPanelScale = 0.5;
constexpr char kEntranceKey[] = "popupEntrance";
}  // namespace

std::shared_ptr<PhonePage> PhonePage::make() { return std::make_shared<PhonePage>(); }

PhonePage::~UserPhoneRegisteredViewController() {
  // The timer repeats, so it is stopped explicitly; its weak callback protects the page but would
  // not end the ticking.
  if (timer_) timer_->invalidate();
}

const ui::LayoutBindings& PhonePage::layoutBindings() const {
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<PhonePage>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("_phoneRegisteredBg", &PhonePage::phoneRegisteredBg)
          .outlet("_phoneTextField", &PhonePage::phoneTextField)
          .outlet("_passwordTF", &PhonePage::passwordTF)
          .outlet("_verificationCodeTF", &PhonePage::verificationCodeTF)
          .outlet("_getVeriCodeLab", &PhonePage::getVeriCodeLab)
          .outlet("phoneNumberBgImageView", &PhonePage::phoneNumberBgImageView)
          .outlet("phonePassWordBgImageView", &PhonePage::phonePassWordBgImageView)
          .outlet("phoneVerifyCodeBgImageView", &PhonePage::phoneVerifyCodeBgImageView)
          .outlet("_showPSimageView", &PhonePage::showPSimageView)
          .outlet("_showProvisionimageView", &PhonePage::showProvisionimageView)
          .outlet("scrollBgView", &PhonePage::scrollBgView)
          .outlet("backgroundView", &PhonePage::backgroundView)
          .outlet("customAlterView", &PhonePage::customAlterView)
          .outlet("verifyCodeTextField", &PhonePage::verifyCodeTextField)
          .outlet("verifyCodeImageView", &PhonePage::verifyCodeImageView)
          .outlet("actIndictView", &PhonePage::actIndictView)
          .outlet("timerLabel", &PhonePage::timerLabel)
          .action("getVerificationCodeButtonEvent:", &PhonePage::getVerificationCodeButtonEvent)
          .action("sendMessageAuthenticationCode:", &PhonePage::sendMessageAuthenticationCode)
          .action("reloadVerificationCodeButtonEvent:", &PhonePage::reloadVerificationCodeButtonEvent)
          .action("tapTheBackgroundView:", &PhonePage::tapTheBackgroundView)
          .action("registeredButtonEvent:", &PhonePage::registeredButtonEvent)
          .action("setThePasswordDisplayStatus:", &PhonePage::setThePasswordDisplayStatus)
          .action("showBoxStatus:", &PhonePage::showBoxStatus)
          .action("openServiceTerms:", &PhonePage::openServiceTerms)
          .action("tapEvent:", &PhonePage::tapEvent);
  return table;
}

void PhonePage::viewDidLoad() {
  RegistrationPage::viewDidLoad();
  configureForm();
  // The inherited picture object draws into these views, so they must be handed over before the
  // first picture is requested.
  picture().setViews(verifyCodeImageView, actIndictView, timerLabel);
  using accounttexts::kCodeHighlight, accounttexts::kCodeNormal, accounttexts::kInputHighlight,
      accounttexts::kInputNormal;
  setFocus(phoneTextField, {phoneNumberBgImageView, kInputHighlight, kInputNormal});
  setFocus(passwordTF, {phonePassWordBgImageView, kInputHighlight, kInputNormal});
  setFocus(verificationCodeTF, {phoneVerifyCodeBgImageView, kCodeHighlight, kCodeNormal});
  if (backgroundView) {
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(std::static_pointer_cast<PhonePage>(shared_from_this()), [](PhonePage& s, ui::GestureRecognizer& g) {
      // Taps on the panel itself are the panel's.
      const auto panel = s.customAlterView;
      // The touch point is taken in the recognizer's own view, the backdrop, to be compared with
      // the panel's frame. If the panel or that view is missing, the tap counts as outside and
      // goes on to tapTheBackgroundView.
      if (panel && g.view() && panel->frame().contains(g.locationInView(g.view().get()))) return;
      s.tapTheBackgroundView();
    });
    tap->setCancelsTouchesInView(false);
    backgroundView->addGestureRecognizer(tap);
  }
}

void PhonePage::tellPopup(bool shown) {
  // Set before the delegate is told, so a delegate that asks popupShown() during the call gets the
  // new value. It is kept up to date without a delegate too.
  popupShown_ = shown;
  if (const auto d = delegate_.lock()) d->isShowThePopupWindow(shown);
}

void PhonePage::getVerificationCodeButtonEvent() {
  KUV_ASSERT_MAIN_THREAD();
  if (!phoneTextField) return;
  // The number is checked before the wait flag, so a malformed one is reported even during the
  // countdown. With a good number, a press during the countdown does nothing.
  if (!accountrules::isValidPhoneNumber(phoneTextField->text())) {
    showAutoDismissTextAlert(std::string(kBadNumber));
    phoneTextField->becomeFirstResponder();
    return;
  }
  if (!canRequestImageVerify_) return;
  // Requested at each opening, so the popup does not come back with the picture of an earlier
  // round.
  requestGetVerifyCookieData();
  ui::endEditing(*view(), true);
  tellPopup(true);
  openPopup();
}

void PhonePage::openPopup() {
  if (!backgroundView || !customAlterView) return;
  // closePopup only sends the backdrop behind the page and leaves it in the view. Reopening
  // therefore clears the old code and brings it forward, while the first opening adds and sizes
  // it.
  if (backdropAdded_) {
    if (verifyCodeTextField) verifyCodeTextField->setText("");
    view()->bringSubviewToFront(backgroundView.get());
  } else {
    backdropAdded_ = true;
    backgroundView->setFrame(view()->bounds());
    view()->addSubview(backgroundView);
    if (ui::Screen::main().bounds().height() == kTallScreenHeight) {
      // The moved centre persists, so the shift belongs in the first opening only: a centre at y
      // 200 goes to 280, and shifting at each opening would take it to 360 the next time.
      auto center = customAlterView->center();
      center.y += kTallScreenPanelShift;
      customAlterView->setCenter(center);
    }
  }
  ui::springIn(*customAlterView, kPopupEntranceSeconds, kEntranceKey);
}

void PhonePage::closePopup() {
  picture().timerStop();
  if (!customAlterView || !backgroundView) return;
  // The completion runs after this method has returned, so it holds the two views it changes and
  // refers to the page's view weakly.
  const auto panel = customAlterView;
  const auto backdrop = backgroundView;
  const std::weak_ptr<ui::View> page = view();
  ui::AnimationParams shrink;
  shrink.duration = kPopupCloseSeconds;
  shrink.completion = [panel, backdrop, page](bool) {
    if (const auto v = page.lock()) {
      backdrop->setFrame(v->bounds());
      v->sendSubviewToBack(backdrop.get());
    }
    // Undoes the shrink once the backdrop is behind the page, so the panel is full size again for
    // the next opening.
    panel->setTransform(ui::AffineTransform::identity());
  };
  ui::animate(shrink,
              [panel] { panel->setTransform(ui::AffineTransform::scale(kClosedPanelScale, kClosedPanelScale)); });
}

void PhonePage::sendMessageAuthenticationCode() {
  if (!verifyCodeTextField || verifyCodeTextField->text().empty()) {
    showAutoDismissTextAlert(std::string(kBadPictureCode));
    return;
  }
  ui::endEditing(*view(), true);
  const auto self = std::static_pointer_cast<PhonePage>(shared_from_this());
  // Sends the typed picture code together with the code value held by the picture object, which
  // ties the answer to the picture shown.
  UserCenterRequests::userGetVerCodeRequestWithPhoneNumber(
      phoneTextField ? phoneTextField->text() : std::string(), verifyCodeTextField->text(), picture().verifyCode(),
      self, platform::bindWeak(self, &PhonePage::smsSent), platform::bindWeak(self, &PhonePage::smsRefused));
}

void PhonePage::smsSent(const ResponsePtr& /*response*/) {
  KUV_ASSERT_MAIN_THREAD();
  showAutoDismissTextAlert(std::string(kSmsSent));
  closePopup();
  tellPopup(false);
  canRequestImageVerify_ = false;
  // A second timer would take two seconds off interval_ for each one that passes, so a running one
  // is kept.
  if (!timer_ || !timer_->isValid()) {
    timer_ = platform::Timer::scheduledTimer(
        platform::seconds(1), true,
        platform::bindWeak(std::static_pointer_cast<PhonePage>(shared_from_this()), &PhonePage::smsTick));
  }
}

// The popup stays open and gets a new picture, so the user can try again at once.
void PhonePage::smsRefused(const ResponsePtr& response) {
  requestGetVerifyCookieData();
  showAutoDismissTextAlert(response ? std::optional<std::string>(response->errorInfo) : std::nullopt);
}

void PhonePage::smsTick() {
  // Starting from 60, the first tick shows 59 and the fifty-ninth shows 1. The sixtieth reaches 0,
  // and its label text is replaced at once by kAskAgain; the wait is then reset to 60 and requests
  // are allowed again.
  --interval_;
  if (getVeriCodeLab) getVeriCodeLab->setText("获取验证码" + std::to_string(interval_));
  if (interval_ > 0) return;
  if (getVeriCodeLab) getVeriCodeLab->setText(kAskAgain);
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
  interval_ = kSmsWaitSeconds;
  canRequestImageVerify_ = true;
}

void PhonePage::tapTheBackgroundView() { tapTheBackgroundViewAction(); }

// Works in two steps: while the picture code is being typed, the first call only puts the keyboard
// away and popupShown_ stays true. The next call closes the popup. The container uses this method
// for its mask and its back handling as well.
void PhonePage::tapTheBackgroundViewAction() {
  if (verifyCodeTextField && verifyCodeTextField->isEditing()) {
    ui::endEditing(*view(), true);
    return;
  }
  closePopup();
  tellPopup(false);
}

void PhonePage::returnIn(ui::TextField& field) {
  // The fields are listed in form order, with registration given as the closing action.
  moveOn(field, {phoneTextField.get(), passwordTF.get(), verificationCodeTF.get()},
         [this] { registeredButtonEvent(); });
}

void PhonePage::registeredButtonEvent() {
  // Counted before the checks, so presses on an incomplete form are included.
  platform::Analytics::shared().event("userRegister", {{"label", "手机注册"}});
  if (!phoneTextField || !passwordTF || !verificationCodeTF) return;
  // Empty fields are dealt with before the format checks, so a blank number leads to focus and not
  // to the bad-number alert.
  if (focusFirstEmpty({phoneTextField.get(), passwordTF.get(), verificationCodeTF.get()})) return;
  if (!accountrules::isValidPhoneNumber(phoneTextField->text())) {
    showAutoDismissTextAlert(std::string(kBadNumber));
    phoneTextField->becomeFirstResponder();
    return;
  }
  if (!passwordAndTermsPass()) return;
  ui::endEditing(*view(), true);
  showWaitingHUD();
  // Stored before the request goes out, so it is in place when registerSucceeded runs.
  rememberPassword(passwordTF->text());
  const auto self = std::static_pointer_cast<PhonePage>(shared_from_this());
  UserCenterRequests::userRegisterRequestWithPhoneNumber(
      phoneTextField->text(), passwordTF->text(), verificationCodeTF->text(), self,
      platform::bindWeak(self, &PhonePage::registerSucceeded), platform::bindWeak(self, &PhonePage::registerFailed));
}

void PhonePage::registerSucceeded(const ResponsePtr& /*response*/) {
  const auto delegate = delegate_.lock();
  // The callback refers to the local delegate, so finishRegistration has to call it before
  // returning. Holding that strong pointer keeps the container alive meanwhile.
  finishRegistration([&delegate](const std::string& userId) {
    if (delegate) delegate->phoneNumberRegisterRequestSuccessWithUserAccount(userId, accounttexts::kRegisterTips);
  });
}

void PhonePage::registerFailed(const ResponsePtr& response) { showFailure(response); }

void PhonePage::cleanOnBack() {
  // The countdown ends as soon as the user leaves, without waiting for the page to be destroyed;
  // the destructor then finds no timer.
  if (timer_) timer_->invalidate();
  timer_ = nullptr;
  RegistrationPage::cleanOnBack();
}
