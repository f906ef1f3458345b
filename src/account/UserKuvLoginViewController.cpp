/*
 * Runs the account-and-password login form, from the saved values put in its fields to the
 * server's answer. Return in the account field moves on to the password, and Return there does the
 * same as the login button. loginButtonEvent stops at the first empty field; otherwise it shows
 * the progress alert, copies the two texts into sentAccount_ and sentPassword_ and sends them. The
 * answer arrives in loginSucceeded or loginFailed, both of which dismiss alertview_. Apart from
 * this, two keyboard observers slide the form panel up and down. Screens must come from make(),
 * which is where those observers are registered.
 */
#include "account/UserKuvLoginViewController.h"

#include "account/AccountNotifications.h"
#include "account/AccountTasks.h"
#include "dataservice/DataCenter.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserManager.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace ui = platform::ui;

namespace {
// The placeholders' greys of the two fields.
constexpr double kAccountPlaceholderGrey = 207.0 / 255;
constexpr double kPasswordPlaceholderGrey = 216.0 / 255;
}  // namespace

std::shared_ptr<UserKuvLoginViewController> UserKuvLoginViewController::make() {
  auto screen = std::make_shared<UserKuvLoginViewController>();
  // The observers need a weak pointer to the finished object, which a constructor cannot supply,
  // so they are set up here. A strong capture would leave the screen owned by its own observers.
  const std::weak_ptr<UserKuvLoginViewController> weak = screen;
  auto& center = platform::NotificationCenter::defaultCenter();
  screen->keyboardShow_ =
      center.observe(ui::kKeyboardWillShowNotification, nullptr, [weak](const ui::KeyboardChange& c) {
        if (const auto s = weak.lock()) s->keyboardWillShow(c);
      });
  screen->keyboardHide_ =
      center.observe(ui::kKeyboardWillHideNotification, nullptr, [weak](const ui::KeyboardChange& c) {
        if (const auto s = weak.lock()) s->keyboardWillHide(c);
      });
  return screen;
}

UserKuvLoginViewController::UserKuvLoginViewController() : BaseUIViewController(kLayoutName) {}

const ui::LayoutBindings& UserKuvLoginViewController::layoutBindings() const {
  // Built on the first call and shared by all instances; it holds member pointers rather than
  // objects, so that is sound.
  static const ui::LayoutBindings table =
      ui::LayoutBindings::of<UserKuvLoginViewController>()
          .including(BaseUIViewController::layoutBindings())
          .outlet("_bgView", &UserKuvLoginViewController::bgView)
          .outlet("_accountTextField", &UserKuvLoginViewController::accountTextField)
          .outlet("_passwordTextField", &UserKuvLoginViewController::passwordTextField)
          .outlet("_loginButton", &UserKuvLoginViewController::loginButton)
          .outlet("accountBgImage", &UserKuvLoginViewController::accountBgImage)
          .outlet("passwordBgImage", &UserKuvLoginViewController::passwordBgImage)
          .action("loginButtonEvent:", &UserKuvLoginViewController::loginButtonEvent)
          .action("backButtonEvent:", &UserKuvLoginViewController::backButtonEvent);
  return table;
}

void UserKuvLoginViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  // shared_from_this() needs a screen already owned by a shared_ptr, as make() returns it.
  const auto self = std::static_pointer_cast<UserKuvLoginViewController>(shared_from_this());
  auto& users = UserManager::shareUserManager();
  if (accountTextField) {
    accountTextField->setDelegate(self);
    accountTextField->setText(users.getSavingUserAccount().value_or(""));
    accountTextField->setPlaceholderColor(
        ui::Color{kAccountPlaceholderGrey, kAccountPlaceholderGrey, kAccountPlaceholderGrey, 1});
  }
  if (passwordTextField) {
    passwordTextField->setDelegate(self);
    passwordTextField->setText(users.getSavingUserPassword().value_or(""));
    passwordTextField->setPlaceholderColor(
        ui::Color{kPasswordPlaceholderGrey, kPasswordPlaceholderGrey, kPasswordPlaceholderGrey, 1});
  }
  // A touch on the background puts the keyboard away.
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  // Touches still reach the controls under the finger, so one tap on the login button both drops
  // the keyboard and presses the button.
  tap->setCancelsTouchesInView(false);
  tap->addTarget(self, [](UserKuvLoginViewController& s, ui::GestureRecognizer&) { s.resignFields(); });
  view()->addGestureRecognizer(tap);
}

void UserKuvLoginViewController::resignFields() {
  if (accountTextField) accountTextField->resignFirstResponder();
  if (passwordTextField) passwordTextField->resignFirstResponder();
}

void UserKuvLoginViewController::backButtonEvent() {
  resignFields();
  customPopViewController();
}

void UserKuvLoginViewController::textFieldDidBeginEditing(ui::TextField& field) {
  // Fields are told apart by address. A field other than the account one counts as the password,
  // so the two images are always given opposite states.
  const bool account = &field == accountTextField.get();
  FieldFocus{accountBgImage, accounttexts::kInputHighlight, accounttexts::kInputNormal}.show(account);
  FieldFocus{passwordBgImage, accounttexts::kInputHighlight, accounttexts::kInputNormal}.show(!account);
}

bool UserKuvLoginViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::Utf16Range,
                                                                        std::string_view replacement) {
  // Only a replacement that is exactly one newline acts as Return. Longer text that merely
  // contains a newline is let through.
  if (replacement != "\n") return true;
  returnIn(field);
  return false;
}

bool UserKuvLoginViewController::textFieldShouldReturn(ui::TextField& field) {
  returnIn(field);
  return false;
}

void UserKuvLoginViewController::returnIn(ui::TextField& field) {
  if (&field == accountTextField.get()) {
    if (passwordTextField) passwordTextField->becomeFirstResponder();
  } else if (&field == passwordTextField.get()) {
    loginButtonEvent();
  }
}

void UserKuvLoginViewController::loginButtonEvent() {
  // The checks run in form order, so with both fields empty the focus goes to the account and no
  // alert or request is made.
  KUV_ASSERT_MAIN_THREAD();
  if (!accountTextField || !passwordTextField) return;
  if (accountTextField->text().empty()) {
    accountTextField->becomeFirstResponder();
    return;
  }
  if (passwordTextField->text().empty()) {
    passwordTextField->becomeFirstResponder();
    return;
  }
  resignFields();
  const auto self = std::static_pointer_cast<UserKuvLoginViewController>(shared_from_this());
  // The screen is the alert's delegate, and the tag set below is what commandAlert checks before
  // it cancels anything.
  alertview_ =
      CommandAlertView::create(std::string(kProgressTitle), std::nullopt, self, CommandAlertView::kOneButtonType);
  alertview_->setMiddleButtonTitle(std::string("取消"), std::nullopt, std::nullopt);
  alertview_->setTag(kProgressAlertTag);
  alertview_->show();
  // Copies are taken because the saving happens later, in loginSucceeded, when the fields may hold
  // something else.
  sentAccount_ = accountTextField->text();
  sentPassword_ = passwordTextField->text();
  // The screen is passed along as the request's owner; commandAlert gives the same object to
  // cancelDataRequest. The callbacks are bound weakly, so a pending request does not keep the
  // screen alive through them.
  UserCenterRequests::sendUserLoginRequestWithId(sentAccount_, sentPassword_, self,
                                                 platform::bindWeak(self, &UserKuvLoginViewController::loginSucceeded),
                                                 platform::bindWeak(self, &UserKuvLoginViewController::loginFailed));
}

void UserKuvLoginViewController::commandAlert(CommandAlertView& alert, int64_t /*clickedBtnIndex*/) {
  if (alert.tag() != kProgressAlertTag) return;
  DataCenter::sharedDataCenter().cancelDataRequest(shared_from_this());
}

void UserKuvLoginViewController::loginSucceeded(const ResponsePtr& /*response*/) {
  KUV_ASSERT_MAIN_THREAD();
  if (alertview_) alertview_->dismissWithClickedButtonIndex(0, true);
  auto& users = UserManager::shareUserManager();
  // The login state is set before the notifications go out, so their observers already find the
  // user logged in.
  users.setIsLogin(true);
  users.setPlatType("1");
  accountNewbieTasks().requestTaskData();
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(UserLoginSuccessNotification);
  center.post(LoginSuccessFromDrawView);
  users.savingUserAccount(sentAccount_, sentPassword_);
  // The pop can release the last outside reference to this screen; keep holds it until the method
  // has returned.
  const auto keep = shared_from_this();
  customPopViewControllerWithLevel(2, true);
}

// The form stays open with its texts for another try. Without a response there is no server text,
// and the alert gets nullopt.
void UserKuvLoginViewController::loginFailed(const ResponsePtr& response) {
  if (alertview_) alertview_->dismissWithClickedButtonIndex(0, true);
  UserManager::shareUserManager().setIsLogin(false);
  showAutoDismissTextAlert(response ? std::optional<std::string>(response->errorInfo) : std::nullopt);
}

void UserKuvLoginViewController::keyboardWillShow(const ui::KeyboardChange& change) {
  if (!bgView) return;
  const double viewHeight = view()->bounds().size.height;
  // The panel top at which its lower edge just meets the keyboard. With a view 480 high, a panel
  // of 200 and a keyboard of 216 this is 64: a panel at 74 overlaps and moves to 61, where a
  // repeated notification leaves it. With a view 568 high it is 152, and the panel stays put.
  const double touching = viewHeight - bgView->frame().size.height - change.endFrame.size.height;
  if (bgView->frame().origin.y >= touching) movePanelTo(kPanelTopWithKeyboard, change.animationDuration);
}

void UserKuvLoginViewController::keyboardWillHide(const ui::KeyboardChange& change) {
  if (bgView) movePanelTo(kPanelTop, change.animationDuration);
}

void UserKuvLoginViewController::movePanelTo(double top, double duration) {
  // The animation block holds the panel itself and not the screen. It also sets x to 0, so the
  // panel is expected to start at the left edge.
  const auto panel = bgView;
  ui::animate(duration, [panel, top] {
    auto frame = panel->frame();
    frame.origin = {0, top};
    panel->setFrame(frame);
  });
}
