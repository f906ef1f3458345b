#pragma once

#include <functional>
#include <memory>
#include <string>

#include "screens/CommandAlertView.h"
#include "shell/daily/DailyActivityViewController.h"

class BaseUIViewController;

// When the daily activity popup may cover the main screen and what its button does. A popup
// waits while the login reminder page is up and shows once the page goes; a login while one is
// up or waiting closes it and fetches the activity again for the new user (the new answer shows
// it). While it shows, the drawer's gestures are off. The action is an in-app link: "1" enters
// the room, "2" opens the page (http and https only), "9" asks a guest to log in (target "1" or
// "2") or shows a logged-in user the tip. Main thread only.
class DailyActivityPopup : public DailyActivityViewControllerDelegate,
                           public CommandAlertViewDelegate,
                           public std::enable_shared_from_this<DailyActivityPopup> {
 public:
  static constexpr char kLoginMessage[] = "客官抱歉,您还没有登录帐号哦...";

  // What the popup needs of the main screen.
  struct Host {
    std::weak_ptr<BaseUIViewController> screen;  // its view holds the popup; it enters rooms and pushes
    std::function<bool()> isLoadRemindLoginPage;
    std::function<void(bool)> setLoadRemindLoginPage;
    std::function<void(bool)> setSideMenuEnabled;
    std::function<void()> showRemindLoginPage;
    std::function<bool()> isLogin;
  };
  static std::shared_ptr<DailyActivityPopup> make(Host host);

  // On ShowDailyActivityNotification (and from the login rules below).
  void showDailyActivityPage();
  // The reminder page went: a waiting popup shows.
  void remindLoginPagePopped();
  // A login or logout: a popup waiting or shown is closed and fetched again for a user now logged in.
  void userLogStateChanged();

  void didCloseDailyActivityPage() override;
  void didClickActionBtnWithActionTips(const std::string& action, const std::string& tips) override;
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;

  bool isShowingDailyActivityPage() const { return isShowing_; }
  bool needShowDailyActivityPage() const { return needShow_; }
  const std::shared_ptr<DailyActivityViewController>& popup() const { return popup_; }

 private:
  explicit DailyActivityPopup(Host host) : host_(std::move(host)) {}
  void forget();

  Host host_;
  std::shared_ptr<DailyActivityViewController> popup_;
  bool isShowing_ = false;
  bool needShow_ = false;
};
