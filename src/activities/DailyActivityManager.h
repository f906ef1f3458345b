#pragma once

#include <memory>
#include <string>

#include "activities/WallClock.h"
#include "dataservice/ResponseItem.h"
#include "platform/Notification.h"
#include "platform/ObserverToken.h"
#include "roomkit/DailyActivity.h"

// Prepares the once-a-day activity popup: asks for the activity list on its own, takes the first
// activity at position "index_big", stores the day ("yyyyMMdd", local date) under
// "kUserDefault_DailyActivityPageKey" when that activity is offered to the user, downloads its
// picture and posts ShowDailyActivityNotification once the download has ended (a failed download
// too). No more than one ordinary request is out at a time, and none once a daily activity was
// offered today. Main thread only: the answer, the download notification and every caller.
class DailyActivityManager : public DailyActivity, public std::enable_shared_from_this<DailyActivityManager> {
 public:
  static constexpr const char* kDayKey = "kUserDefault_DailyActivityPageKey";
  static constexpr const char* kDailyPosition = "index_big";

  // The manager of the run, made on first use.
  static std::shared_ptr<DailyActivityManager> sharedManager();
  // A manager of its own reading the given clock (tests).
  static std::shared_ptr<DailyActivityManager> make(WallClock clock = systemWallClock());

  explicit DailyActivityManager(WallClock clock);

  void requestDailyActivityData() override;
  void forceToRequestDailyActivityData() override;
  [[nodiscard]] std::string imgUrl() const override { return imgUrl_; }
  [[nodiscard]] std::string title() const override { return title_; }
  [[nodiscard]] std::string dailyDescription() const override { return dailyDescription_; }
  [[nodiscard]] std::string actionString() const override { return actionString_; }
  [[nodiscard]] std::string actionBtnTitle() const override { return actionBtnTitle_; }

  // Whether no daily activity was offered today.
  [[nodiscard]] bool checkNeedToShow() const;
  [[nodiscard]] bool isRequesting() const { return isRequesting_; }
  [[nodiscard]] bool isShowDailyPage() const { return isShowDailyPage_; }

 private:
  void sendRequest();
  void requestSucceeded(const ResponsePtr& response);
  void requestFailed(const ResponsePtr& response);
  void onImageDownload(const platform::Notification& n);
  [[nodiscard]] std::string today() const;

  WallClock clock_;
  bool isRequesting_ = false;
  bool isShowDailyPage_ = false;
  std::string imgUrl_;
  std::string title_;
  std::string dailyDescription_;
  std::string actionString_;
  std::string actionBtnTitle_;
  // Observes the picture downloads only while its picture is downloading.
  platform::ObserverToken downloadObservation_;
};
