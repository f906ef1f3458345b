/*
 * Edits one nickname and carries it from the text field to the server and back into the current
 * user. Text changes refresh the counter and save button, while the button, the return key and a
 * typed line break all end in sendToModifyNickName(), which checks the name before sending it.
 * requestId_ is nonzero while an answer is awaited, and success, refusal, cancelling and
 * destruction all go by it. Success updates the user, then notifies, then schedules the pop.
 */
#include "account/profile/ChangeNicknameViewController.h"

#include "account/AccountNotifications.h"
#include "account/FieldFocus.h"
#include "account/profile/ProfileRules.h"
#include "dataservice/DataCenter.h"
#include "dataservice/TokenManager.h"
#include "dataservice/UserCenterRequests.h"
#include "dataservice/UserItem.h"
#include "dataservice/UserManager.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "platform/ui/EndEditing.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TextInputNotifications.h"

namespace ui = platform::ui;

namespace {
constexpr char kWaitingTitle[] = "昵称正在修改中，请稍后...";
}  // namespace

std::shared_ptr<ChangeNicknameViewController> ChangeNicknameViewController::initWithNickName(
    const std::string& nickName) {
  auto screen = std::make_shared<ChangeNicknameViewController>();
  screen->nickName_ = nickName;
  // Every text field's changes: the counter follows the editor's own.
  const std::weak_ptr<ChangeNicknameViewController> weak = screen;
  // The null sender means any text field may trigger this, which is harmless because
  // refreshCounter() reads only this screen's own field. The weak capture keeps the subscription
  // from holding the screen alive.
  screen->textChanges_ = platform::NotificationCenter::defaultCenter().observe(
      ui::kTextFieldTextDidChangeNotification, nullptr, [weak](const platform::Notification&) {
        if (const auto s = weak.lock()) s->refreshCounter();
      });
  return screen;
}

ChangeNicknameViewController::~ChangeNicknameViewController() {
  // Leaving with a request pending cancels it; the pop scheduled by modified() is filed under this
  // pointer and must be withdrawn as well.
  if (requestId_ != 0) DataCenter::sharedDataCenter().cancelDataRequestWithRequestID(requestId_);
  platform::RunLoop::main().cancelPerforms(this);
}

const ui::LayoutBindings& ChangeNicknameViewController::layoutBindings() const {
  using S = ChangeNicknameViewController;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<S>()
                                              .including(BaseUIViewController::layoutBindings())
                                              .outlet("nickNameField", &S::nickNameField)
                                              .outlet("numberLab", &S::numberLab)
                                              .outlet("nickNamebgImage", &S::nickNamebgImage)
                                              .outlet("saveButton", &S::saveButton)
                                              .action("okButtonEvent:", &S::okButtonEvent)
                                              .action("backButtonEvent:", &S::backButtonEvent);
  return table;
}

void ChangeNicknameViewController::viewDidLoad() {
  BaseUIViewController::viewDidLoad();
  if (nickNameField) {
    nickNameField->setDelegate(std::static_pointer_cast<ChangeNicknameViewController>(shared_from_this()));
    nickNameField->setText(nickName_);
  }
  // Sets the counter and button for the starting name, before the user has changed anything.
  refreshCounter();
}

void ChangeNicknameViewController::viewDidUnload() {
  // The outlets are null from here until the view loads again, which is why other methods test
  // them before use.
  nickNameField = nullptr;
  numberLab = nullptr;
  nickNamebgImage = nullptr;
  saveButton = nullptr;
  BaseUIViewController::viewDidUnload();
}

void ChangeNicknameViewController::refreshCounter() {
  const std::string text = nickNameField ? nickNameField->text() : "";
  // The button asks for less than the send check does: a name of length 2 or 3 can be submitted,
  // and is then answered with the length message.
  if (saveButton) saveButton->setEnabled(profilerules::nicknameLength(text) >= profilerules::kNicknameSavable);
  if (numberLab) numberLab->setText(profilerules::nicknameCounter(text));
}

void ChangeNicknameViewController::textFieldDidBeginEditing(ui::TextField& /*field*/) {
  FieldFocus{nickNamebgImage, accounttexts::kInputHighlight, accounttexts::kInputNormal}.show(true);
}

void ChangeNicknameViewController::textFieldDidEndEditing(ui::TextField& /*field*/) {
  FieldFocus{nickNamebgImage, accounttexts::kInputHighlight, accounttexts::kInputNormal}.show(false);
}

bool ChangeNicknameViewController::textFieldShouldChangeCharactersInRange(ui::TextField& /*field*/,
                                                                          ui::Utf16Range /*range*/,
                                                                          std::string_view replacement) {
  // Typing is not limited; a typed line break sends the form.
  if (replacement != "\n") return true;
  sendToModifyNickName();
  // Returning false keeps the line break itself out of the name.
  return false;
}

bool ChangeNicknameViewController::textFieldShouldReturn(ui::TextField& /*field*/) {
  sendToModifyNickName();
  return false;
}

bool ChangeNicknameViewController::textFieldShouldClear(ui::TextField& /*field*/) {
  // The field still holds its old text while it asks for permission to clear, so the counter is
  // worked out from an empty string instead of through refreshCounter().
  if (numberLab) numberLab->setText(profilerules::nicknameCounter(""));
  return true;
}

void ChangeNicknameViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event) {
  ui::endEditing(*view(), true);
  BaseUIViewController::touchesBegan(touches, event);
}

void ChangeNicknameViewController::okButtonEvent(ui::Control& /*sender*/) { sendToModifyNickName(); }

void ChangeNicknameViewController::backButtonEvent(ui::Control& /*sender*/) {
  ui::endEditing(*view(), true);
  customPopViewController();
}

void ChangeNicknameViewController::sendToModifyNickName() {
  ui::endEditing(*view(), true);
  const std::string typed = nickNameField ? nickNameField->text() : "";
  // The comparison is with the name the editor was opened with; an unchanged name closes the
  // screen without a request.
  switch (profilerules::checkNickname(typed, nickName_)) {
    case profilerules::NicknameCheck::kEmpty:
      showAutoDismissTextAlert(std::string("昵称不能为空"));
      return;
    case profilerules::NicknameCheck::kUnchanged:
      customPopViewController();
      return;
    case profilerules::NicknameCheck::kBadLength:
      showAutoDismissTextAlert(std::string("亲，昵称长度为4—20字符范围内哦"));
      return;
    case profilerules::NicknameCheck::kSend:
      break;
  }
  const auto self = std::static_pointer_cast<ChangeNicknameViewController>(shared_from_this());
  alertview_ =
      CommandAlertView::create(std::string(kWaitingTitle), std::nullopt, self, CommandAlertView::kOneButtonType);
  alertview_->setMiddleButtonTitle(std::string("取消修改"), std::nullopt, std::nullopt);
  alertview_->setTag(kWaitingAlertTag);
  alertview_->show();
  // Keeps the exact text that was sent, so modified() applies that name and not whatever the field
  // holds when the answer comes.
  sentName_ = typed;
  // The callbacks are bound weakly, so a pending request does not depend on them to keep the
  // screen alive.
  requestId_ = UserCenterRequests::sendUserNickRequestWithNickName(
      typed, self, platform::bindWeak(self, &ChangeNicknameViewController::modified),
      platform::bindWeak(self, &ChangeNicknameViewController::refused));
}

void ChangeNicknameViewController::dismissAlert() {
  if (alertview_) alertview_->dismissWithClickedButtonIndex(0, true);
  alertview_ = nullptr;
}

void ChangeNicknameViewController::modified(const ResponsePtr& /*response*/) {
  // Cleared first: once the answer is in, neither commandAlert() nor the destructor should cancel
  // this request.
  requestId_ = 0;
  dismissAlert();
  // Without a current user the rename is skipped, but the notification, the message and the pop
  // still follow.
  if (const auto user = UserManager::shareUserManager().userItem()) {
    user->userName = sentName_;
    TokenManager::shareTokenManager().savingUserCurrentUid(user->userID, sentName_);
  }
  // Posted after the user item is changed, so observers that read the name again find the new one.
  platform::NotificationCenter::defaultCenter().post(UserModifyNickNameSuccessNotification, nullptr);
  showAutoDismissTextAlert(std::string("修改成功"));
  const std::weak_ptr<ChangeNicknameViewController> weak =
      std::static_pointer_cast<ChangeNicknameViewController>(shared_from_this());
  // The delay leaves the success message on screen before the editor closes. The block locks a
  // weak pointer, so it does nothing if the screen has gone by then.
  platform::RunLoop::main().performAfterDelay(this, "popAfterRename", platform::seconds(kPopDelaySeconds), [weak] {
    if (const auto s = weak.lock()) s->customPopViewController();
  });
}

void ChangeNicknameViewController::refused(const ResponsePtr& response) {
  requestId_ = 0;
  dismissAlert();
  // The server's own error text is shown; a null response passes no text at all. The editor stays
  // open with the typed name for another try.
  showAutoDismissTextAlert(response ? std::optional<std::string>(response->errorInfo) : std::nullopt);
}

void ChangeNicknameViewController::commandAlert(CommandAlertView& alert, int64_t /*clickedBtnIndex*/) {
  // Reacts only to the waiting alert, told apart by its tag.
  if (alert.tag() != kWaitingAlertTag) return;
  // "取消修改": the answer is dropped and the editor stays.
  if (requestId_ != 0) DataCenter::sharedDataCenter().cancelDataRequestWithRequestID(requestId_);
  // Zero marks that nothing is pending, so the destructor will not cancel the same request again.
  requestId_ = 0;
  alertview_ = nullptr;
}
