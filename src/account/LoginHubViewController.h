#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dataservice/ResponseItem.h"
#include "platform/ObserverToken.h"
#include "roomkit/LoginHub.h"

class ThirdPlatNativeLoginManager;
namespace platform {
class Timer;
struct Notification;
}  // namespace platform
namespace platform::ui {
class Control;
class ImageView;
class Button;
}  // namespace platform::ui

// The login hub: own-account login, registration, QQ and Weibo sign-in, and a skip whose effect
// depends on how the hub was opened (push type 1 start-up reminder, 2 from a screen, 3 the
// room's login reminder). A QQ or Weibo sign-in is bound to a service account here; the opener's
// LoginSuccessDelegate is told on a later turn, and once the activity manager has answered the
// task check ("thirdLoginShowTask") the hub opens the newbie-task screen (the user's first such
// login while the newbie-task activity runs) or closes itself. An answer that takes longer than
// kTaskCheckTimeOutSeconds closes the hub; the user's first login is still recorded when it comes.
//
// Layout "RemindLoginViewController". Main thread only.
class LoginHubViewController : public RemindLoginViewController {
 public:
  static constexpr char kLayoutName[] = "RemindLoginViewController";
  static constexpr int kQQButtonTag = 101;
  static constexpr int kWeiboButtonTag = 102;
  // Longer than the activity manager's retries of its activity request.
  static constexpr double kTaskCheckTimeOutSeconds = 40;
  static constexpr char kAnalyticsEvent[] = "guideLoginFunction";

  // Opened from a screen (`initWithNibName:bundle:`): push type 2, drag-back normal.
  static std::shared_ptr<LoginHubViewController> make();
  // The main screen's start-up reminder (`initWithNibName:bundle:from:`): the opener sets the
  // push type.
  static std::shared_ptr<LoginHubViewController> makeStartUpReminder();
  // A hub as an opener sets it up: PushType::kStartUp is the start-up reminder.
  static std::shared_ptr<LoginHubViewController> make(
      PushType pushType, DragBack canDragBackType, std::weak_ptr<LoginSuccessDelegate> delegate,
      const std::weak_ptr<RemindLoginViewControllerDelegate>& remindDelegate);

  // The sign-in manager the hub uses (the shared one unless a test sets its own).
  static void setSignInManager(std::shared_ptr<ThirdPlatNativeLoginManager> manager);
  // The QQ and Weibo application id and key (settings).
  static std::string qqAppId();
  static std::string weiboAppKey();

  explicit LoginHubViewController(int32_t enterSourse);
  ~LoginHubViewController() override;
  std::string className() const override { return "RemindLoginViewController"; }
  const platform::ui::LayoutBindings& layoutBindings() const override;

  void setDelegate(std::weak_ptr<LoginSuccessDelegate> delegate) override { delegate_ = std::move(delegate); }
  void setRemindDelegate(const std::weak_ptr<RemindLoginViewControllerDelegate>& delegate) override {
    remindDelegate_ = delegate;
  }
  void setPushRemindLoginVCType(PushType type) override { pushRemindLoginVCType_ = type; }
  void setCanDragBackType(DragBack type) override { canDragBackType_ = type; }
  [[nodiscard]] PushType pushRemindLoginVCType() const { return pushRemindLoginVCType_; }
  [[nodiscard]] DragBack canDragBackType() const { return canDragBackType_; }
  [[nodiscard]] int32_t enterSourse() const { return enterSourse_; }

  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // Actions of the layout.
  void QVUserLoginButtonEvent();
  void registerButtonEvent();
  void thirdPlatLogin(platform::ui::Control& sender);
  void thirdPlatLoginWithTag(int tag);
  void onClickedSkipButton();
  // The back command (Escape) skips, as the hub's way back; a hub whose skip leads nowhere is
  // popped by the stack instead.
  platform::ui::BackAnswer backAnswer() override;
  bool handleBack() override;
  // Pops the hub, then lets its view take touches again.
  void popHub();

  std::weak_ptr<platform::ui::Button> tencentLoginBtn;
  std::weak_ptr<platform::ui::ImageView> tencentBtnLine;
  std::weak_ptr<platform::ui::Button> weiboLoginBtn;

 private:
  void observeSignIn();
  void stopObservingSignIn();
  void signInSucceeded(const platform::Notification& n);
  void signInFailed();
  void signInCancelled();
  void bindSucceeded(const ResponsePtr& response);
  void bindFailed(const ResponsePtr& response);
  void taskCheckAnswered();
  void taskCheckTimedOut();
  void sendAnalytics(const std::string& value, bool skip);

  std::weak_ptr<LoginSuccessDelegate> delegate_;
  std::weak_ptr<RemindLoginViewControllerDelegate> remindDelegate_;
  PushType pushRemindLoginVCType_ = PushType::kScreen;
  DragBack canDragBackType_ = DragBack::kOn;
  int32_t enterSourse_ = 2;
  platform::ObserverToken foreground_;
  platform::ObserverToken signInSuccess_;
  platform::ObserverToken signInFailed_;
  platform::ObserverToken signInCancel_;
  platform::ObserverToken taskCheck_;
  std::shared_ptr<platform::Timer> taskCheckTimer_;
  bool waitingForTaskCheck_ = false;
};
