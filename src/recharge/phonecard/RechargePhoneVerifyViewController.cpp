/*
 * Takes a card's serial number and password, sends them as a signed recharge order and shows the
 * outcome. clickNextStep checks the fields, locks the screen and sends; both reply handlers unlock
 * it before anything else. A success is posted as a notification, and this screen's own observer
 * of it shows the alert, while a refusal is sorted by its state. The form's movement hangs on
 * needRaiseView_ and defaultFrame_: raiseForm lifts the form for the keyboard, and hiddenKeyBoard
 * puts it back and allows the next lift.
 */
#include "recharge/phonecard/RechargePhoneVerifyViewController.h"

#include "dataservice/DataCenter.h"
#include "dataservice/RechargeRequests.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/Screen.h"
#include "recharge/RechargeNotifications.h"
#include "recharge/mode/PaymentHandOff.h"
#include "recharge/phonecard/PhoneCardRules.h"
#include "recharge/result/RechargeReslutFailedViewController.h"
#include "screens/NoPasteTextField.h"

namespace ui = platform::ui;

namespace {
// Up to six groups of four digits, one space between groups.
constexpr char kSerialPattern[] = R"(^(\d{4}(?: )){5}\d{4}$)";
constexpr ui::Color kEditingBorderColor = ui::Color::rgb255(61, 182, 84);
constexpr ui::Color kFrameColor = ui::Color::rgb255(135, 135, 135);
constexpr double kEditingBorderWidth = 2;
// A screen of this height or less counts as a short one.
constexpr double kShortScreenHeight = 480;
// The alert's buttons: back to the mode chooser, or to the screen that opened it.
constexpr int64_t kPopsToChooser = 3;
// Three pops remove this screen, the card values and the operators, which uncovers the mode
// chooser; a fourth removes the chooser as well.
constexpr int64_t kPopsPastChooser = 4;
}  // namespace

// The observer is set up here and not in the constructor because a weak binding needs an existing
// shared pointer to the screen. A screen built without make has an empty order and shows no
// success alert.
std::shared_ptr<RechargePhoneVerifyViewController> RechargePhoneVerifyViewController::make(const Order& order) {
  auto screen = std::make_shared<RechargePhoneVerifyViewController>();
  screen->order_ = order;
  // Observed from creation until the screen goes.
  screen->successObserver_ = platform::NotificationCenter::defaultCenter().observe(
      kCellPhoneRechargeSuccessNotification, nullptr,
      platform::bindWeak(std::static_pointer_cast<RechargePhoneVerifyViewController>(screen),
                         [](RechargePhoneVerifyViewController& s, const platform::Notification&) {
                           s.phoneCardRechargeSucceessNotification();
                         }));
  return screen;
}

RechargePhoneVerifyViewController::~RechargePhoneVerifyViewController() {
  // Ids are added on sending and not taken out when the answer arrives, so this also runs for
  // orders already answered.
  for (const int32_t id : requestIds_) DataCenter::sharedDataCenter().cancelDataRequestWithRequestID(id);
}

const ui::LayoutBindings& RechargePhoneVerifyViewController::layoutBindings() const {
  using S = RechargePhoneVerifyViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("accountTextFied", &S::accountTextFied)
                                              .outlet("passwordTextField", &S::passwordTextField)
                                              .outlet("presenAmountKuvkuvBiView", &S::presenAmountKuvkuvBiView)
                                              .outlet("amountQuantityLabel", &S::amountQuantityLabel)
                                              .outlet("phoneStyleLabel", &S::phoneStyleLabel)
                                              .outlet("amountBackgroundView", &S::amountBackgroundView)
                                              .outlet("passwordBackgroundView", &S::passwordBackgroundView)
                                              .outlet("backgroundHoldView", &S::backgroundHoldView)
                                              .action("clickNextStep:", &S::clickNextStep)
                                              .action("backButtonEvent:", &S::backButtonEvent);
  return table;
}

void RechargePhoneVerifyViewController::viewDidLoad() {
  BaseRechargeUIViewController::viewDidLoad();
  initBaseData();
}

// Lets go of the views and the tap recognizer; the order and the request ids stay, so a later load
// can fill the labels again.
void RechargePhoneVerifyViewController::viewDidUnload() {
  accountTextFied = nullptr;
  passwordTextField = nullptr;
  for (auto* outlet : {&presenAmountKuvkuvBiView, &amountQuantityLabel, &phoneStyleLabel}) *outlet = nullptr;
  for (auto* outlet : {&amountBackgroundView, &passwordBackgroundView, &backgroundHoldView}) *outlet = nullptr;
  hiddenKeyBoardTap_ = nullptr;
  BaseRechargeUIViewController::viewDidUnload();
}

void RechargePhoneVerifyViewController::initBaseData() {
  view()->setBackgroundColor(ui::Color::rgb255(245, 240, 240));
  const auto self = std::static_pointer_cast<RechargePhoneVerifyViewController>(shared_from_this());
  if (accountTextFied) {
    accountTextFied->setKeyboardType(ui::KeyboardType::NumberPad);
    // The pattern is set for the serial number alone; the password field gets the number pad but
    // no grouping.
    accountTextFied->setPattern(std::string(kSerialPattern));
    accountTextFied->setDelegate(self);
  }
  if (passwordTextField) {
    passwordTextField->setKeyboardType(ui::KeyboardType::NumberPad);
    passwordTextField->setDelegate(self);
  }
  for (const auto& background : {amountBackgroundView, passwordBackgroundView}) {
    if (!background) continue;
    background->setBorderWidth(1);
    background->setBorderColor(kFrameColor);
  }
  if (amountQuantityLabel) amountQuantityLabel->setText(order_.rechargeAmount + "元");
  if (phoneStyleLabel) phoneStyleLabel->setText(phonecard::operatorLabel(order_.phoneCardStyle));
  if (presenAmountKuvkuvBiView) presenAmountKuvkuvBiView->setText(order_.amountKuvkuvBi);
  // Created here but not yet attached. It is on the view while a field is being edited, so taps at
  // other times do not reach it.
  hiddenKeyBoardTap_ = std::make_shared<ui::TapGestureRecognizer>();
  hiddenKeyBoardTap_->addTarget(
      self, [](RechargePhoneVerifyViewController& s, ui::GestureRecognizer&) { s.hiddenKeyBoard(); });
  // Taken before the form has ever been raised. hiddenKeyBoard returns to this frame instead of
  // adding the rise back, so it need not know how far the form moved.
  if (backgroundHoldView) defaultFrame_ = backgroundHoldView->frame();
}

// Runs before the keyboard appears, for both fields. Going from one field to the other comes
// through here again, and needRaiseView_ keeps a form that has finished rising from being lifted a
// second time.
bool RechargePhoneVerifyViewController::textFieldShouldBeginEditing(ui::TextField& field) {
  if (hiddenKeyBoardTap_) view()->addGestureRecognizer(hiddenKeyBoardTap_);
  raiseForm();
  field.setBorderWidth(kEditingBorderWidth);
  field.setBorderColor(kEditingBorderColor);
  return true;
}

bool RechargePhoneVerifyViewController::textFieldShouldEndEditing(ui::TextField& field) {
  field.setBorderWidth(0);
  return true;
}

// Moves the form up by an amount that depends on the screen height: at 568 it rises by 100, while
// at exactly 480 the comparison fails and it rises by 170. A form at y 60 thus ends at -40 or
// -110.
void RechargePhoneVerifyViewController::raiseForm() {
  if (!needRaiseView_ || !backgroundHoldView) return;
  const double rise = ui::Screen::main().bounds().height() > kShortScreenHeight ? kRiseTall : kRiseShort;
  ui::Rect frame = backgroundHoldView->frame();
  frame.origin.y -= rise;
  // The completion holds the screen weakly, so the animation does not extend its life; the form
  // itself is captured strongly and stays valid for the move.
  const std::weak_ptr<RechargePhoneVerifyViewController> weak =
      std::static_pointer_cast<RechargePhoneVerifyViewController>(shared_from_this());
  const auto form = backgroundHoldView;
  ui::animate(
      kMoveSeconds, [form, frame] { form->setFrame(frame); },
      [weak](bool) {
        // Cleared when the move ends, not when it starts.
        if (const auto s = weak.lock()) s->needRaiseView_ = false;
      });
}

// Undoes what textFieldShouldBeginEditing set up: the keyboard goes, the form slides back to its
// loaded frame, the next edit may raise it again and the tap recognizer comes off the view.
void RechargePhoneVerifyViewController::hiddenKeyBoard() {
  for (const auto& field : {accountTextFied, passwordTextField}) {
    if (field) field->resignFirstResponder();
  }
  if (backgroundHoldView) {
    const auto form = backgroundHoldView;
    const ui::Rect frame = defaultFrame_;
    ui::animate(kMoveSeconds, [form, frame] { form->setFrame(frame); });
  }
  needRaiseView_ = true;
  if (hiddenKeyBoardTap_) view()->removeGestureRecognizer(hiddenKeyBoardTap_.get());
}

// Tells the two fields apart by address, so the argument has to be the outlet's own object;
// another field counts as having no wrong length.
bool RechargePhoneVerifyViewController::handleTipsWithTextField(const ui::TextField& field) const {
  if (&field == accountTextFied.get())
    return phonecard::isWrongLength(order_.phoneCardStyle, phonecard::CardField::kSerial, field.text());
  if (&field == passwordTextField.get())
    return phonecard::isWrongLength(order_.phoneCardStyle, phonecard::CardField::kPassword, field.text());
  return false;
}

void RechargePhoneVerifyViewController::clickNextStep(ui::Control& /*sender*/) {
  if (!accountTextFied || !passwordTextField) return;
  // Empty fields are caught first because the length check below lets empty text through, and they
  // get a message of their own.
  if (accountTextFied->text().empty()) {
    showAutoDismissTextAlert(std::string("请输入充值卡序列号"));
    return;
  }
  if (passwordTextField->text().empty()) {
    showAutoDismissTextAlert(std::string("请输入充值卡密码"));
    return;
  }
  if (handleTipsWithTextField(*accountTextFied) || handleTipsWithTextField(*passwordTextField)) {
    showAutoDismissTextAlert(std::string("序列号或卡密输入错误"));
    return;
  }
  accountTextFied->resignFirstResponder();
  passwordTextField->resignFirstResponder();
  // The serial number is typed in groups with spaces; both the signature and the request use this
  // stripped form. "1234 5678" becomes "12345678".
  const std::string cardNumber = phonecard::withoutSpaces(accountTextFied->text());
  // The password is signed and sent as typed.
  const std::string& password = passwordTextField->text();
  // The signature depends on the order of this list: amount, pay type, own id, password, card
  // number. The request below takes the pay type first and the card number before the password, so
  // the two orders must not be mixed up.
  const std::string sign =
      payment::signWith({order_.rechargeAmount, order_.paytype, payment::ownId(), password, cardNumber});
  // Locked before sending, so that the unlocking in the reply handlers comes after it.
  lock(true);
  const auto self = std::static_pointer_cast<RechargePhoneVerifyViewController>(shared_from_this());
  // The id is kept so that the destructor can cancel the order. The callbacks are bound weakly and
  // do nothing once the screen is gone.
  requestIds_.push_back(RechargeRequests::sendPhoneCardRechargeRequestWithPaytype(
      order_.paytype, order_.rechargeAmount, cardNumber, password, "", "", sign, order_.rechargeRoomID,
      order_.rechargeAnchorID, self,
      platform::bindWeak(self, &RechargePhoneVerifyViewController::phoneCardRechargeRequestSuccess),
      platform::bindWeak(self, &RechargePhoneVerifyViewController::phoneCardRechargeRequestFail)));
}

// Turns off the navigation drag and shows the waiting indicator together. Each lock(true) needs a
// later lock(false), or the user is left with both.
void RechargePhoneVerifyViewController::lock(bool locked) {
  setNavigationControllerDragEnabled(!locked);
  if (locked) {
    showWaitingHUD();
  } else {
    hideWaitingHUD();
  }
}

// Shows nothing itself: the posted notification comes back to
// phoneCardRechargeSucceessNotification, which puts up the alert.
void RechargePhoneVerifyViewController::phoneCardRechargeRequestSuccess(const ResponsePtr& /*response*/) {
  lock(false);
  postNotificationName(std::string(kCellPhoneRechargeSuccessNotification));
}

// The coins are worked out again from the card value, because the order's amountKuvkuvBi is a line
// of display text.
void RechargePhoneVerifyViewController::phoneCardRechargeSucceessNotification() {
  showResultAlert(payment::kSuccessTitle, "", ResultAlert::kSuccessType, payment::ownId(),
                  payment::coinsForYuan(order_.rechargeAmount));
}

// Unlocks, then acts on the state. The finish notification is posted here for the bubble alone;
// after the submitted alert it is posted when a button is pressed, and the remaining cases do not
// post it from this screen.
void RechargePhoneVerifyViewController::phoneCardRechargeRequestFail(const ResponsePtr& response) {
  lock(false);
  switch (phonecard::refusalOutcome(response->state)) {
    case phonecard::RefusalOutcome::kBubble:
      showAutoDismissTextAlert(response->errorInfo);
      postNotificationName(std::nullopt);
      break;
    case phonecard::RefusalOutcome::kSubmitted:
      // The user id and coins are left empty because nothing has been credited yet.
      showResultAlert("您已提交成功!", "24小时内到账,请注意查收。", ResultAlert::kSubmittedType, "", "");
      break;
    case phonecard::RefusalOutcome::kFailureScreen:
      // Pushed on top, so this screen and what was typed stay underneath.
      customPushViewController(RechargeReslutFailedViewController::make(std::nullopt, order_.rechargeRoomID,
                                                                        RechargePayType::kPhoneCard, false),
                               true);
      break;
    case phonecard::RefusalOutcome::kUnknown:
      // The card may have been charged although no answer came: sending it again blindly
      // could look like a second failure, so the user checks the balance first.
      showAutoDismissTextAlert(std::string(phonecard::kUnknownOutcomeText));
      break;
    case phonecard::RefusalOutcome::kNothing:
      break;
  }
}

void RechargePhoneVerifyViewController::showResultAlert(const std::string& title, const std::string& detail,
                                                        int32_t type, const std::string& userId,
                                                        const std::string& coins) {
  // The screen is the alert's delegate, so a button press comes back through alert(). resultAlert_
  // is a weak reference and does not keep the alert alive, and no alert is shown if creating it
  // gives null.
  const auto self = std::static_pointer_cast<RechargePhoneVerifyViewController>(shared_from_this());
  if (auto alert = ResultAlert::initWithTitle(title, detail, type, self, userId, coins)) {
    resultAlert_ = alert;
    alert->showAlert();
  }
}

// Serves the success and the submitted alert alike. Button 0 pops three levels, and any other
// index pops four; the finish notification follows the pop.
void RechargePhoneVerifyViewController::alert(ResultAlert& /*alert*/, int64_t clickedBtnIndex) {
  customPopViewControllerWithLevel(clickedBtnIndex == kLeftButton ? kPopsToChooser : kPopsPastChooser, true);
  postNotificationName(std::nullopt);
}

void RechargePhoneVerifyViewController::backButtonEvent(ui::Control& /*sender*/) {
  customPopViewControllerWithLevel(1, true);
}
