/*
 * Turns the new-version notification into an alert, and the answer to the alert into a visit to
 * the store page. Control runs in a loop: the notification calls forceUpdateVersionTip, an update
 * button calls commandAlert, and that opens the store and shows the tip again; only the later
 * button leaves the loop. The version data is read from NetConfiguration anew at each step.
 */
#include "shell/version/UpdateTip.h"

#include "dataservice/NetConfiguration.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"
#include "shell/ShellNotifications.h"
#include "shell/version/VersionCheckManager.h"

std::shared_ptr<UpdateTip> UpdateTip::make(std::shared_ptr<VersionCheckManager> versions) {
  // The observer needs a weak pointer to the tip, which exists only once a shared_ptr owns it, so
  // it can't be registered in the constructor.
  auto tip = std::shared_ptr<UpdateTip>(new UpdateTip(std::move(versions)));
  tip->observation_ = platform::NotificationCenter::defaultCenter().observe(
      CheckNewVersionSuccessNotification, nullptr,
      platform::bindWeak(std::weak_ptr<UpdateTip>(tip),
                         [](UpdateTip& self, const platform::Notification&) { self.forceUpdateVersionTip(); }));
  return tip;
}

void UpdateTip::forceUpdateVersionTip() {
  const auto check = NetConfiguration::sharedNetConfig().versionCheck();
  auto alert = CommandAlertView::create(std::string(kTitle), check.versionDesc, weak_from_this(),
                                        check.isForce ? CommandAlertView::kOneButtonType : 0);
  if (!alert) return;
  if (check.isForce) {
    alert->setMiddleButtonTitle(std::string(kUpdateNow), std::nullopt, std::nullopt);
  } else {
    alert->setLeftButtonTitle(std::string(kUpdateNow), std::nullopt, std::nullopt);
    alert->setRightButtonTitle(std::string(kLater), std::nullopt, std::nullopt);
  }
  alert->show();
  // Held weakly: shownTip() answers null once the alert is gone.
  tip_ = alert;
}

void UpdateTip::commandAlert(CommandAlertView& /*alert*/, int64_t clickedBtnIndex) {
  if (clickedBtnIndex != CommandAlertView::kLeftButtonIndex &&
      clickedBtnIndex != CommandAlertView::kMiddleButtonIndex) {
    return;  // later: the tip closes
  }
  if (versions_) versions_->getAppUrlWithAppID(NetConfiguration::sharedNetConfig().versionCheck().appID);
  // Back from the store, the tip is there again.
  forceUpdateVersionTip();
}
