#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dataservice/QVActivityItem.h"
#include "dataservice/ResponseItem.h"
#include "roomkit/ActivityManager.h"
#include "screens/HYCycleScrollView.h"

// Posted (no payload) when a failed activity request will be tried again, and when the third
// failure since the last give-up ends the retries.
inline constexpr char getactivityDataFailedNotification[] = "getactivityDataFailed";
inline constexpr char QVActivityLoadDataFailedNotificationName[] = "QVActivityLoadDataFailedNotificationName";

// How an answer is filtered: by the activities' position or by their activity id.
enum class ActivityFilterKind : int32_t { kPosition = 0, kActivityId = 1 };

// The single keeper of the server's activity list ("index/getbanner.do"). It asks for the list
// when it is made and whenever a screen asks for a position, filters each answer by the filter
// in force (position or activity id, qualified activities only), preloads their pictures and
// announces whether something is left to show; it derives the newbie-task flags from activity
// "3", makes the home banner and chooses the room's recharge prompt. A failed request is tried
// again 1 s later, up to the third failure since the last give-up.
//
// Main thread only: the answers come on the main thread and every caller is a screen.
class ActivityManager : public QVActivityManager,
                        public HYCycleScrollViewDelegate,
                        public std::enable_shared_from_this<ActivityManager> {
 public:
  static constexpr const char* kNewbieTaskActivityId = "3";
  static constexpr const char* kRoomPosition = "room";
  static constexpr double kRetryDelaySeconds = 1.0;
  // The third failure since the last give-up ends the retries.
  static constexpr int32_t kMaxFailures = 3;

  // The manager of the run, made on first use.
  static std::shared_ptr<ActivityManager> sharedManager();
  // A manager of its own (tests). Its first list request goes out on the loop's next turn.
  static std::shared_ptr<ActivityManager> make();

  ActivityManager() = default;
  ~ActivityManager() override;

  // ---- QVActivityManager ----
  void setRoomAlertDelegate(std::weak_ptr<QVActivityManager_RoomAlertDelegate> delegate) override {
    roomAlertDelegate_ = std::move(delegate);
  }
  void dealActivityDataRequestType(int32_t type, const std::string& position) override;
  [[nodiscard]] std::shared_ptr<platform::ui::View> getActivityViewWithFrame(const platform::ui::Rect& frame,
                                                                             const std::string& position) override;
  void addDeleteButtonInView(const std::shared_ptr<platform::ui::View>& view) override;
  void setDelegate(const std::weak_ptr<QVActivityManagerDelegate>& delegate) override { delegate_ = delegate; }
  void setIsIndexbannerViewShowAgain(bool on) override { isIndexbannerViewShowAgain_ = on; }
  void getUserCurrentKuvConis(const std::string& coins) override;
  void getCurrentGiftCoinsNumer(const std::string& coins) override;
  void controlRoomFirstRechargeAlertType() override;
  [[nodiscard]] std::string getUserNeedNumberOfKuvCoinsToSendGiftLabelText() override;
  [[nodiscard]] std::optional<std::string> getUserNeedNumberOfKuvCoinsToSendGift() override;
  [[nodiscard]] std::shared_ptr<platform::ui::View> roomAlertViewContentView() override;

  // The same request as dealActivityDataRequestType, filtered by an activity id (type 1).
  void dealActivityDataRequestTypeUseActivityId(int32_t type, const std::string& activityId);

  // ---- HYCycleScrollViewDelegate ----
  void didSelectImageView(int index) override;

  // ---- The newbie-task flags (activity "3") ----
  [[nodiscard]] bool isMeetTaskConditions() const { return isMeetTaskConditions_; }
  void setIsMeetTaskConditions(bool on) { isMeetTaskConditions_ = on; }
  [[nodiscard]] bool isShowUserTaskEnter() const { return isShowUserTaskEnter_; }
  void setIsShowUserTaskEnter(bool on) { isShowUserTaskEnter_ = on; }
  [[nodiscard]] bool isNotReceive() const { return isNotReceive_; }
  void setIsNotReceive(bool on) { isNotReceive_ = on; }
  [[nodiscard]] bool isThirdLogin() const { return isThirdLogin_; }
  void setIsThirdLogin(bool on) { isThirdLogin_ = on; }

  // ---- What tests read ----
  [[nodiscard]] const std::vector<QVActivityItem>& activityArray() const { return activityArray_; }
  [[nodiscard]] const std::vector<QVActivityItem>& bannerDataArray() const { return bannerDataArray_; }
  [[nodiscard]] const std::vector<std::string>& bannerImageArray() const { return bannerImageArray_; }
  [[nodiscard]] const std::vector<QVActivityItem>& bannerItemList() const { return bannerItemList_; }
  [[nodiscard]] bool isRequesting() const { return requesting_; }
  [[nodiscard]] int32_t rechargeAlertViewType() const { return rechargeAlertViewType_; }
  [[nodiscard]] int32_t connectRetryCount() const { return connectRetryCount_; }
  [[nodiscard]] bool isIndexBannerEverShowed() const { return isIndexBannerEverShowed_; }
  [[nodiscard]] std::shared_ptr<HYCycleScrollView> activityBannerScrollView() const { return bannerView_; }

  // The banner's close button (tests press it).
  void cancelAdvertisement();

 private:
  void dealActivityDataRequest(ActivityFilterKind kind, const std::string& parameter);
  void sendListRequest();
  void activityDataSucceeded(const ResponsePtr& response);
  void activityDataFailed(const ResponsePtr& response);
  void filterActivities();
  void deriveTaskConditions();
  // The shortfall (price minus balance); none when either was never handed over.
  [[nodiscard]] std::optional<long long> shortfall() const;

  bool isIndexbannerViewShowAgain_ = true;
  bool isMeetTaskConditions_ = false;
  bool isShowUserTaskEnter_ = false;
  bool isThirdLogin_ = false;
  bool isNotReceive_ = false;
  bool isIndexBannerEverShowed_ = false;
  ActivityFilterKind filterKind_ = ActivityFilterKind::kPosition;
  int32_t connectRetryCount_ = 0;
  int32_t rechargeAlertViewType_ = QVActivityManager::kNormalNoImage;
  std::weak_ptr<QVActivityManagerDelegate> delegate_;
  std::weak_ptr<QVActivityManager_RoomAlertDelegate> roomAlertDelegate_;
  std::shared_ptr<HYCycleScrollView> bannerView_;
  std::vector<QVActivityItem> activityArray_;
  std::vector<QVActivityItem> bannerDataArray_;
  std::vector<std::string> bannerImageArray_;
  // No filter until a caller sets one: nothing passes.
  std::optional<std::string> parseParameter_;
  // The in-flight mark of the filter requests.
  bool requesting_ = false;
  std::optional<std::string> currentCoins_;
  std::optional<QVActivityItem> roomActivityItem_;
  std::optional<std::string> currentGiftCoins_;
  std::vector<QVActivityItem> bannerItemList_;
};
