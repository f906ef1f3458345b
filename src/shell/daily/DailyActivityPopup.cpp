/*
 * Decides when the daily activity popup covers the main screen and carries out the link behind its
 * action button. Requests arrive at showDailyActivityPage, which shows the popup, leaves it
 * waiting in needShow_, or closes it and fetches the activity again. The popup's buttons come back
 * through the delegate methods, and both go through forget(), which undoes what showing set up.
 * The main screen is reached through Host, whose callbacks are checked before use and whose screen
 * is held weakly.
 */
#include "shell/daily/DailyActivityPopup.h"

#include "dataservice/QVRoomItem.h"
#include "foundation/CustomUrlItem.h"
#include "foundation/CustomUrlManager.h"
#include "roomkit/DailyActivity.h"
#include "roomkit/RoomRouter.h"
#include "screens/BaseUIViewController.h"
#include "shell/messages/NoticeRules.h"

namespace {
// The key of the tip's target in the popup's link.
constexpr char kTipTargetKey[] = "21";

// An absent key reads as an empty string, the same as a key with an empty value.
std::string valueOf(const CustomUrlItem& item, const char* key) {
  const auto it = item.customUrlDict.find(key);
  return it == item.customUrlDict.end() ? "" : it->second;
}
}  // namespace

std::shared_ptr<DailyActivityPopup> DailyActivityPopup::make(Host host) {
  return std::shared_ptr<DailyActivityPopup>(new DailyActivityPopup(std::move(host)));
}

void DailyActivityPopup::showDailyActivityPage() {
  const bool loggedIn = host_.isLogin && host_.isLogin();
  if (isShowing_ || needShow_) {
    if (loggedIn) {
      // Fetched again for the user now logged in; the answer shows the popup again.
      didCloseDailyActivityPage();
      // Both flags must be down before the fetch: its answer comes back to showDailyActivityPage,
      // and a flag still set for a logged-in user would start another fetch instead of showing the
      // popup.
      needShow_ = false;
      if (const auto& source = DailyActivity::shared()) source->forceToRequestDailyActivityData();
      return;
    }
    // For a guest, a popup already up stays as it is, while a waiting one goes on to the checks
    // below and may show now.
    if (isShowing_) return;
  }
  if (host_.isLoadRemindLoginPage && host_.isLoadRemindLoginPage()) {
    needShow_ = true;
    return;
  }
  if (popup_ && popup_->isViewLoaded() && popup_->view()->superview()) return;
  // Checked before any flag changes, so a screen that is gone leaves the state as it was.
  const auto screen = host_.screen.lock();
  if (!screen) return;
  needShow_ = false;
  isShowing_ = true;
  if (host_.setSideMenuEnabled) host_.setSideMenuEnabled(false);
  popup_ = std::make_shared<DailyActivityViewController>();
  // weak_from_this needs an object owned by a shared_ptr, which is why the constructor is private
  // and make() is the way in.
  popup_->setDelegate(weak_from_this());
  popup_->view()->setFrame(screen->view()->bounds());
  screen->view()->addSubview(popup_->view());
}

void DailyActivityPopup::remindLoginPagePopped() {
  if (!needShow_) return;
  showDailyActivityPage();
  // needShow_ is still set during the call above, so a logged-in user gets a fresh fetch and a
  // guest the popup itself. It is cleared here whatever that call decided.
  needShow_ = false;
}

void DailyActivityPopup::userLogStateChanged() {
  // A logout changes nothing here, nor does a login with no popup waiting or shown.
  if ((!needShow_ && !isShowing_) || !host_.isLogin || !host_.isLogin()) return;
  // The reminder must no longer count as loaded when the fetched answer arrives, or the popup
  // would be put back to waiting.
  if (needShow_ && host_.setLoadRemindLoginPage) host_.setLoadRemindLoginPage(false);
  // A popup waiting or shown is closed and fetched again for the user now logged in.
  showDailyActivityPage();
}

void DailyActivityPopup::forget() {
  if (popup_) {
    // Asking for view() could load it just to remove it, hence the check.
    if (popup_->isViewLoaded()) popup_->view()->removeFromSuperview();
    popup_->setDelegate({});
    popup_ = nullptr;
  }
  isShowing_ = false;
  if (host_.setSideMenuEnabled) host_.setSideMenuEnabled(true);
}

void DailyActivityPopup::didCloseDailyActivityPage() { forget(); }

void DailyActivityPopup::didClickActionBtnWithActionTips(const std::string& action, const std::string& tips) {
  // The popup goes first, whatever the link turns out to be; a link that can't be parsed then does
  // nothing more.
  forget();
  const auto screen = host_.screen.lock();
  const auto item = CustomUrlManager::seperateUrlWithUrl(action);
  if (!screen || !item) return;
  if (CustomUrlManager::isValidAction(CustomUrlActionEnterRoom, item)) {
    auto room = std::make_shared<QVRoomItem>();
    room->roomId = valueOf(*item, CustomUrlKeyRoomId);
    screen->enterLiveRoomWithRoomItem(room, std::nullopt);
  } else if (CustomUrlManager::isValidAction(CustomUrlActionOpenWebPage, item)) {
    // The page's activity id (key "18") is not carried: the in-app page takes only its address.
    const std::string url = valueOf(*item, CustomUrlKeyUrl);
    if (!NoticeRules::isWebAddress(url)) return;
    if (auto page = RoomRouter::shared().screenFor(WebPageRoute{url})) screen->customPushViewController(page, true);
  } else if (CustomUrlManager::isValidAction(CustomUrlActionDailyTip, item)) {
    const bool loggedIn = host_.isLogin && host_.isLogin();
    const std::string target = valueOf(*item, kTipTargetKey);
    // A guest with another target gets no response. A logged-in user gets the tip whatever the
    // target is, unless the tip is empty.
    if (!loggedIn && (target == "1" || target == "2")) {
      if (auto alert =
              CommandAlertView::create(std::string("温馨提示"), std::string(kLoginMessage), weak_from_this(), 0)) {
        alert->setRightButtonTitle(std::string("登录/注册"), std::nullopt, std::nullopt);
        alert->show();
      }
    } else if (loggedIn && !tips.empty()) {
      screen->showAutoDismissTextAlert(tips);
    }
  }
}

void DailyActivityPopup::commandAlert(CommandAlertView& /*alert*/, int64_t clickedBtnIndex) {
  // Any other button just dismisses the alert as far as this class is concerned.
  if (clickedBtnIndex == CommandAlertView::kRightButtonIndex && host_.showRemindLoginPage) host_.showRemindLoginPage();
}
