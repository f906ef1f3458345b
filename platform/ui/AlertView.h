#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ModalAlertView.h"

namespace platform::ui {

class AlertView;

// What an alert tells. Held weakly; every method is optional.
class AlertViewDelegate {
 public:
  virtual ~AlertViewDelegate() = default;
  // A button was tapped (not sent for dismissWithClickedButtonIndex).
  virtual void alertViewClickedButtonAtIndex(AlertView& /*alert*/, int /*buttonIndex*/) {}
  virtual void alertViewWillDismissWithButtonIndex(AlertView& /*alert*/, int /*buttonIndex*/) {}
  // After the alert has left the screen.
  virtual void alertViewDidDismissWithButtonIndex(AlertView& /*alert*/, int /*buttonIndex*/) {}
};

// The system's plain alert: a title, a message and buttons; any button dismisses it. The cancel
// button given at creation is index 0 (bold), the other titles follow, then those added later.
// Use the view's tag to tell alerts apart. Shows in its own window at ModalAlertView::kLevel.
// Main thread only; make it with std::make_shared.
class AlertView : public ModalAlertView {
 public:
  AlertView(std::string title, std::string message, std::weak_ptr<AlertViewDelegate> delegate,
            std::optional<std::string> cancelButtonTitle, const std::vector<std::string>& otherButtonTitles = {});
  std::string className() const override { return "UIAlertView"; }

  const std::string& message() const { return message_; }
  int addButtonWithTitle(const std::string& title);
  int cancelButtonIndex() const { return cancelIndex_; }
  // Marks another button as the cancel button (bold); -1 for none.
  void setCancelButtonIndex(int index);

  void setDelegate(std::weak_ptr<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }

  // Dismisses as if by that button, without the click callback.
  void dismissWithClickedButtonIndex(int buttonIndex, bool animated);

  static std::vector<std::shared_ptr<AlertView>> visible() { return visibleAlerts<AlertView>(); }

 protected:
  void buttonPressed(int index) override;
  void didDismiss(int buttonIndex) override;
  int backButtonIndex() const override { return cancelIndex_ >= 0 ? cancelIndex_ : 0; }

 private:
  std::string message_;
  std::weak_ptr<AlertViewDelegate> delegate_;
  int cancelIndex_ = -1;
};

}  // namespace platform::ui
