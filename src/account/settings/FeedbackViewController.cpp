/*
 * Runs the feedback form from typing to submission. Edits pass through the delegate methods, which
 * apply the FeedbackRules limits, and afterwards the counters and the send button are refreshed
 * from the fields' current text. The send button and the return key meet in requestInterface,
 * which closes the keyboard, checks both texts and sends them; one of two callbacks then ends the
 * waiting display. canMove_ records which input was entered last and decides whether the keyboard
 * handlers move the panel.
 */
#include "account/settings/FeedbackViewController.h"

#include "account/settings/FeedbackRules.h"
#include "dataservice/DataCenter.h"
#include "dataservice/LiveRoomRequests.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TextInputNotifications.h"

namespace ui = platform::ui;

namespace {
constexpr ui::Color kFeedbackBackground = ui::Color::rgb255(245, 240, 240);
constexpr char kNewline[] = "\n";
}  // namespace

std::shared_ptr<FeedbackViewController> FeedbackViewController::make() {
  return std::make_shared<FeedbackViewController>();
}

FeedbackViewController::FeedbackViewController() : BaseUIViewController(kLayoutName) {}

FeedbackViewController::~FeedbackViewController() = default;

const ui::LayoutBindings& FeedbackViewController::layoutBindings() const {
  using C = FeedbackViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("bgView", &C::bgView_)
                                              .outlet("contactTextField", &C::contactTextField_)
                                              .outlet("contentTextView", &C::contentTextView_)
                                              .outlet("wordsUpLab", &C::wordsUpLab_)
                                              .outlet("wordsDownLab", &C::wordsDownLab_)
                                              .outlet("sendButton", &C::sendButton_)
                                              .action("submitButtonEvent:", &C::submitButtonEvent)
                                              .action("backButtonEvent:", &C::backButtonEvent);
  return table;
}

void FeedbackViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  view()->setBackgroundColor(kFeedbackBackground);
  // shared_from_this needs a shared owner, which make() provides. The delegates are handed over as
  // weak pointers, so the fields don't own the controller that holds them.
  const auto self = std::static_pointer_cast<FeedbackViewController>(shared_from_this());
  if (contactTextField_) contactTextField_->setDelegate(std::weak_ptr<ui::TextFieldDelegate>(self));
  if (contentTextView_) contentTextView_->setDelegate(std::weak_ptr<ui::TextViewDelegate>(self));
  auto& center = platform::NotificationCenter::defaultCenter();
  // A strong pointer captured in the observers would let a registration keep the controller alive.
  const std::weak_ptr<FeedbackViewController> weak = self;
  keyboardShows_ = center.observe(ui::kKeyboardWillShowNotification, nullptr,
                                  platform::bindWeak(weak, &FeedbackViewController::keyboardWillShow));
  keyboardHides_ = center.observe(ui::kKeyboardWillHideNotification, nullptr,
                                  platform::bindWeak(weak, &FeedbackViewController::keyboardWillHide));
  // The contact counter follows a notification because the delegate method runs before the change,
  // when text() still holds the old contents. The handler reads the outlet itself, so it doesn't
  // matter which field posted.
  contactChanged_ =
      center.observe(ui::kTextFieldTextDidChangeNotification, nullptr, [weak](const platform::Notification&) {
        if (auto s = weak.lock()) s->handleContactTextNumber();
      });
  // These refreshes give a fresh form its starting state: "0/50" and "0/500" for empty fields, and
  // a disabled send button.
  handleContactTextNumber();
  handleContentTextNumber();
  handleTextIsNULL();
}

void FeedbackViewController::handleContactTextNumber() {
  if (wordsUpLab_ && contactTextField_) {
    wordsUpLab_->setText(FeedbackRules::counter(contactTextField_->text(), FeedbackRules::kContactLimit));
  }
}

void FeedbackViewController::handleContentTextNumber() {
  if (wordsDownLab_ && contentTextView_) {
    wordsDownLab_->setText(FeedbackRules::counter(contentTextView_->text(), FeedbackRules::kContentLimit));
  }
}

void FeedbackViewController::handleTextIsNULL() {
  if (sendButton_) sendButton_->setEnabled(contentTextView_ && !contentTextView_->text().empty());
}

bool FeedbackViewController::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::Utf16Range /*range*/,
                                                                    std::string_view replacement) {
  // False drops the edit. At 49.5 units a Latin letter still fits, making 50, while an ideograph
  // would make 50.5 and is turned down.
  return FeedbackRules::acceptsInsertion(field.text(), replacement, FeedbackRules::kContactLimit);
}

bool FeedbackViewController::textFieldShouldClear(ui::TextField& /*field*/) {
  // The field still holds its old text at this point, so the counter is computed from an empty
  // string and shows "0/50".
  if (wordsUpLab_) wordsUpLab_->setText(FeedbackRules::counter("", FeedbackRules::kContactLimit));
  return true;
}

void FeedbackViewController::textFieldDidBeginEditing(ui::TextField& /*field*/) {
  // Keeps the panel where it is while the contact is edited: both keyboard handlers return early
  // on false.
  canMove_ = false;
  if (contentTextView_) contentTextView_->resignFirstResponder();
}

bool FeedbackViewController::textViewShouldChangeTextInRange(ui::TextView& view, ui::Utf16Range /*range*/,
                                                             std::string_view replacement) {
  // Returning false keeps the line break out of the text. Only a replacement that is exactly one
  // newline submits; a pasted text with a line break among other characters goes on to the limit
  // check.
  if (replacement == kNewline) {
    requestInterface();
    return false;
  }
  return FeedbackRules::acceptsInsertion(view.text(), replacement, FeedbackRules::kContentLimit);
}

void FeedbackViewController::textViewDidChange(ui::TextView& /*view*/) {
  handleContentTextNumber();
  handleTextIsNULL();
}

void FeedbackViewController::textViewDidBeginEditing(ui::TextView& /*view*/) {
  canMove_ = true;
  if (contactTextField_) contactTextField_->resignFirstResponder();
}

void FeedbackViewController::handleFirstResponderEvent() {
  if (contactTextField_) contactTextField_->resignFirstResponder();
  if (contentTextView_) contentTextView_->resignFirstResponder();
}

void FeedbackViewController::touchesBegan(const ui::TouchSet& /*touches*/, const ui::Event& /*event*/) {
  ui::endEditing(*view(), true);
}

void FeedbackViewController::keyboardWillShow(const ui::KeyboardChange& change) {
  if (!canMove_ || !bgView_) return;
  auto frame = bgView_->frame();
  // Puts the panel's bottom edge on the keyboard's top and then 70 lower. With a view of 568, a
  // panel of 300 and a keyboard of 216 that is 568 - 300 - 216 + 70 = 122.
  frame.origin = {0, view()->bounds().height() - frame.size.height - change.endFrame.size.height + kOverKeyboardSlack};
  const auto panel = bgView_;
  ui::animate(change.animationDuration, [panel, frame] { panel->setFrame(frame); });
}

void FeedbackViewController::keyboardWillHide(const ui::KeyboardChange& change) {
  if (!canMove_ || !bgView_) return;
  auto frame = bgView_->frame();
  // Returns to the fixed resting position, not to a remembered one, so several show notifications
  // in a row can't shift it.
  frame.origin.y = kPanelTop;
  const auto panel = bgView_;
  ui::animate(change.animationDuration, [panel, frame] { panel->setFrame(frame); });
}

void FeedbackViewController::submitButtonEvent(ui::Control& /*sender*/) { requestInterface(); }

void FeedbackViewController::requestInterface() {
  // Comes before the checks, so a refused submission closes the keyboard as well.
  handleFirstResponderEvent();
  const std::string contact = contactTextField_ ? contactTextField_->text() : "";
  const std::string content = contentTextView_ ? contentTextView_->text() : "";
  // The disabled send button doesn't cover the empty case: the return key gets here with an empty
  // text too, and the refusal then is the empty-content bubble.
  if (const std::string refusal = FeedbackRules::refusal(contact, content); !refusal.empty()) {
    showAutoDismissTextAlert(refusal);
    return;
  }
  showWaitingHUDInView(bgView_ ? bgView_ : view());
  const std::weak_ptr<FeedbackViewController> weak =
      std::static_pointer_cast<FeedbackViewController>(shared_from_this());
  LiveRoomRequests::sendFeedBackWithContact(
      contact, content, weak, platform::bindWeak(weak, &FeedbackViewController::sendFeedBackRequestWithSuccess),
      platform::bindWeak(weak, &FeedbackViewController::sendFeedBackRequestWithFail));
}

void FeedbackViewController::sendFeedBackRequestWithSuccess(const ResponsePtr& /*response*/) {
  hideWaitingHUD();
  showAutoDismissTextAlert(std::string(kThanks), bgView_ ? bgView_ : view());
  // Blocks the back button and a second submission during the two seconds until the delayed pop.
  view()->setUserInteractionEnabled(false);
  platform::RunLoop::main().performAfterDelay(std::static_pointer_cast<FeedbackViewController>(shared_from_this()),
                                              "closeAfterFeedback", platform::seconds(kCloseAfterSeconds),
                                              [](FeedbackViewController& self) { self.customPopViewController(); });
}

void FeedbackViewController::sendFeedBackRequestWithFail(const ResponsePtr& /*response*/) {
  hideWaitingHUD();
  // Connectivity is asked after the failure, just to choose the message. The view keeps taking
  // touches, so the user can submit again.
  showAutoDismissTextAlert(std::string(checkNetIsEnable() ? kFailed : kNoNetwork), bgView_ ? bgView_ : view());
}

void FeedbackViewController::backButtonEvent(ui::Control& /*sender*/) {
  handleFirstResponderEvent();
  customPopViewController();
}
