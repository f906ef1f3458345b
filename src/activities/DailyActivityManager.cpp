/*
 * Fetches the daily popup's content at most once per shown day and announces the popup when its
 * picture's download has ended. A normal request passes the day check, the answer fills the
 * popup's fields and stores the day, and the download notification triggers the announcement. A
 * forced request enters at the sending step and skips the checks.
 */
#include "activities/DailyActivityManager.h"

#include <any>

#include "activities/ActivityFlags.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/ImageDownLoadManager.h"
#include "dataservice/QVActivityItem.h"
#include "foundation/DateAdditions.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "platform/WeakCallback.h"

namespace {
// Gives eight digits without a time, so two moments compare equal exactly when they fall on the
// same day.
constexpr char kDayPattern[] = "yyyyMMdd";
}  // namespace

std::shared_ptr<DailyActivityManager> DailyActivityManager::sharedManager() {
  static const std::shared_ptr<DailyActivityManager> manager = make();
  return manager;
}

std::shared_ptr<DailyActivityManager> DailyActivityManager::make(WallClock clock) {
  return std::make_shared<DailyActivityManager>(std::move(clock));
}

DailyActivityManager::DailyActivityManager(WallClock clock) : clock_(std::move(clock)) {}

// Reads the clock on each call, so a day that changes while the application runs is noticed.
std::string DailyActivityManager::today() const { return stringFromDate(kDayPattern, clock_()); }

bool DailyActivityManager::checkNeedToShow() const {
  const auto stored = platform::UserDefaults::standard().stringForKey(kDayKey);
  // Compares for difference, not for later: a clock set back to another day also allows a request.
  return stored.empty() || stored != today();
}

void DailyActivityManager::requestDailyActivityData() {
  KUV_ASSERT_MAIN_THREAD();
  if (!checkNeedToShow() || isRequesting_) return;
  // Lowered before sending, so the popup's flag is not carried over from an earlier day's answer.
  isShowDailyPage_ = false;
  isRequesting_ = true;
  sendRequest();
}

void DailyActivityManager::forceToRequestDailyActivityData() {
  KUV_ASSERT_MAIN_THREAD();
  sendRequest();
}

void DailyActivityManager::sendRequest() {
  const auto self = shared_from_this();
  HomeIndexRequests::requestDailyActivePageDataWithTarget(
      self, platform::bindWeak(self, &DailyActivityManager::requestSucceeded),
      platform::bindWeak(self, &DailyActivityManager::requestFailed));
}

// A forced request's answer announces the popup again while the flag is still raised by an
// earlier answer, even when its own daily activity is not offered.
void DailyActivityManager::requestSucceeded(const ResponsePtr& response) {
  isRequesting_ = false;
  if (response && response->returnDataArray) {
    for (const auto& value : *response->returnDataArray) {
      const auto* item = std::any_cast<QVActivityItem>(&value);
      // The first activity at the daily position is used and the rest are ignored. Its texts are
      // taken over even when it is not qualified; only the flag depends on that.
      if (!item || item->activityPosition != kDailyPosition) continue;
      imgUrl_ = item->activityImage;
      title_ = item->activityName;
      dailyDescription_ = item->activityToast;
      actionString_ = item->activityWebProtocol;
      actionBtnTitle_ = item->activityBtnTitle;
      if (item->activityIsQualif == kActivityFlagYes) isShowDailyPage_ = true;
      break;
    }
  }
  if (!isShowDailyPage_) return;
  // The day is stored once the popup is due, before its picture arrives, so further normal
  // requests that day stop at checkNeedToShow().
  platform::UserDefaults::standard().setString(kDayKey, today());
  // Observing starts before the download is queued, so a picture that is finished at once is not
  // missed. A later answer replaces the earlier observation.
  downloadObservation_ = platform::NotificationCenter::defaultCenter().observe(
      kImageDownloadNotification, nullptr,
      platform::bindWeak(shared_from_this(), &DailyActivityManager::onImageDownload));
  ImageDownLoadManager::shareImageDownLoadManager().addToWaitQueueWithUrl(imgUrl_, std::any(), this, true, true);
}

// Stores no day, so a failure does not use up the day's popup and a later call can ask again.
void DailyActivityManager::requestFailed(const ResponsePtr& /*response*/) {
  isRequesting_ = false;
  isShowDailyPage_ = false;
}

// Whether the download succeeded is not looked at: the popup shows its placeholder then.
void DailyActivityManager::onImageDownload(const platform::Notification& n) {
  const auto* item = n.value<std::shared_ptr<const ImageDownloadOperationItem>>(kImageDownloadItemKey);
  // The notification may concern another picture, so only the popup's own address is accepted.
  if (!item || !*item || (*item)->imageUrl != imgUrl_) return;
  // Dropped before the post, so a repeated download of the same address does not announce the
  // popup twice.
  downloadObservation_ = {};
  platform::NotificationCenter::defaultCenter().post(ShowDailyActivityNotification);
}
