#include "ServiceFailureAlert.h"

#include "platform/RunLoop.h"

ServiceFailureAlert::ServiceFailureAlert(std::function<void()> retry, std::function<void()> quit)
    : retry_(std::move(retry)), quit_(std::move(quit)) {}

void ServiceFailureAlert::show(const std::string& address, const std::string& reason) {
  keptWhileShown_ = shared_from_this();
  auto alert = std::make_shared<platform::ui::AlertView>("无法连接服务", address + "\n" + reason, weak_from_this(),
                                                         std::string("退出"), std::vector<std::string>{"重试"});
  alert->show();
}

void ServiceFailureAlert::alertViewClickedButtonAtIndex(platform::ui::AlertView& /*alert*/, int buttonIndex) {
  // The answer runs in a later turn: the alert finishes its dismissal before the run goes on.
  auto next = buttonIndex == kRetryButton ? retry_ : quit_;
  keptWhileShown_.reset();
  if (next) platform::RunLoop::main().postAsync(std::move(next));
}
