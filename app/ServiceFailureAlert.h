#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/AlertView.h"

// The window's word when the service named for the run cannot be reached: an alert with the
// address and the reason, and the way on: 重试 (try the start-up again) or 退出 (end the run).
// Main thread only; make it with std::make_shared and show() it; it keeps itself while shown.
class ServiceFailureAlert : public platform::ui::AlertViewDelegate,
                            public std::enable_shared_from_this<ServiceFailureAlert> {
 public:
  static constexpr int kQuitButton = 0;
  static constexpr int kRetryButton = 1;

  ServiceFailureAlert(std::function<void()> retry, std::function<void()> quit);
  void show(const std::string& address, const std::string& reason);
  void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int buttonIndex) override;

 private:
  std::function<void()> retry_;
  std::function<void()> quit_;
  std::shared_ptr<ServiceFailureAlert> keptWhileShown_;
};
