/*
 * Creates the alert, sets its right button and tag before showing it, and shows nothing when
 * creation fails.
 */
#include "roomchat/common/LoginPrompt.h"

std::shared_ptr<CommandAlertView> showLoginPrompt(std::weak_ptr<CommandAlertViewDelegate> delegate, int tag) {
  auto alert = CommandAlertView::create("温馨提示", "客官抱歉,您还没有登录帐号哦...", std::move(delegate), 0);
  if (!alert) return nullptr;
  alert->setRightButtonTitle("登录/注册", std::nullopt, std::nullopt);
  alert->setTag(tag);
  alert->show();
  return alert;
}
