#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/QVActivityItem.h"
#include "roomkit/CommonWebPageDelegate.h"
#include "roomkit/LoginHub.h"

// The screens of other subsystems that the app shell opens, one maker each. Until a subsystem
// installs its own (one line in app/), each maker gives a ComingSoonScreen that names the screen
// and records how it was asked for, so every road leads somewhere with a way back.
//
// Main thread only.
struct ShellScreens {
  // The notices tab ("MessageViewController").
  std::function<std::shared_ptr<BaseUIViewController>()> messages;
  // The personal-centre tab ("PersonalCenterPageController").
  std::function<std::shared_ptr<BaseUIViewController>(bool isShowRecomment)> personalCenter;
  // The login reminder ("RemindLoginViewController", from 1): `pushType` kStartUp makes its skip
  // post remindLoginPagePopNotification, kScreen pops it; `canDragBackType` kOff keeps swipe-back off.
  std::function<std::shared_ptr<BaseUIViewController>(RemindLoginViewController::PushType pushType,
                                                      RemindLoginViewController::DragBack canDragBackType,
                                                      const std::weak_ptr<LoginSuccessDelegate>& delegate)>
      remindLogin;
  // The search screen ("SearchViewController").
  std::function<std::shared_ptr<BaseUIViewController>()> search;
  // The browsing history ("BrowsingHistoryViewController").
  std::function<std::shared_ptr<BaseUIViewController>()> browsingHistory;
  // A web page of the home index: a web tab or a web category ("IndexWebViewController").
  std::function<std::shared_ptr<BaseUIViewController>(const std::string& url)> indexWebPage;
  // A banner's activity page ("CommonWebViewController" on `url`, titled by the activity, tied to
  // the activity id); `delegate` hears the user leave it.
  std::function<std::shared_ptr<BaseUIViewController>(const std::string& url, const QVActivityItem& item,
                                                      const std::optional<std::string>& activityId,
                                                      const std::weak_ptr<CommonWebViewControllerDelegate>& delegate)>
      activityPage;

  // The makers in use.
  static ShellScreens& shared();
  // Every maker back to its stand-in.
  static void resetToPlaceholders();
};
