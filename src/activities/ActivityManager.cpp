/*
 * Fetches the activity list and keeps it in two forms: the whole answer, and the part that passes
 * the filter in force. The filtered part decides the show or dismiss announcement, the task flags
 * and the room's recharge prompt, while the home banner is picked from the whole answer by its own
 * position. Screens first ask for a filter, then react to the notifications and fetch views from
 * here. The room must hand over balance and price before it asks for a prompt, since both texts
 * and prompt types rest on their difference.
 */
#include "activities/ActivityManager.h"

#include <any>

#include "activities/ActivityFlags.h"
#include "dataservice/HomeIndexRequests.h"
#include "dataservice/UserManager.h"
#include "foundation/KuvSkinManager.h"
#include "foundation/StringFormatAdditions.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/WeakCallback.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "roomkit/NewbieTasks.h"
#include "roomkit/RoomNotifications.h"
#include "screens/AsyncImageView.h"

namespace ui = platform::ui;

namespace {

constexpr char kRetryName[] = "retryActivityRequest";

// The room prompt's content: the text over the first-recharge activity's picture.
constexpr ui::Rect kPromptContentFrame{0, 0, 280, 125};
constexpr ui::Rect kPromptTextFrame{0, 0, 280, 30};
// The picture starts 5 below the text, which ends at 30, and ends at 120 of the content's 125.
// Across, 30 + 220 = 250 leaves 30 free on either side of the 280.
constexpr ui::Rect kPromptPictureFrame{30, 35, 220, 85};
constexpr double kPromptFontSize = 14;
// The prompt text shrinks to fit its width, down to this size.
constexpr double kPromptMinimumFontSize = 8;

// The banner's close button: its size and where it sits from the top right corner.
constexpr double kCloseButtonSize = 45;
constexpr double kCloseButtonRightInset = 41;
constexpr double kCloseButtonTop = 52.5;

constexpr char kNoMoneyText[] = "客官抱歉,您的钱财不足,请充值...";

void post(const char* name) { platform::NotificationCenter::defaultCenter().post(name); }

// Gives an empty list for a null response or one without an array, so such an answer counts as a
// success with no activities. Entries of another type are skipped, because the pointer form of
// any_cast yields null for them instead of throwing.
std::vector<QVActivityItem> activitiesOf(const ResponsePtr& response) {
  std::vector<QVActivityItem> list;
  if (!response || !response->returnDataArray) return list;
  for (const auto& value : *response->returnDataArray) {
    if (const auto* item = std::any_cast<QVActivityItem>(&value)) list.push_back(*item);
  }
  return list;
}

}  // namespace

std::shared_ptr<ActivityManager> ActivityManager::sharedManager() {
  static const std::shared_ptr<ActivityManager> manager = make();
  return manager;
}

// The first request goes out on the loop's next turn, so that a manager made while the
// application starts asks the service that start-up names.
std::shared_ptr<ActivityManager> ActivityManager::make() {
  auto manager = std::make_shared<ActivityManager>();
  // The request needs shared_from_this(), which works only once a shared_ptr owns the manager, so
  // it cannot move into the constructor. No filter is set at this point: unless a screen sets one
  // before the answer comes, the whole list is stored but nothing passes and the dismiss
  // notification is posted.
  platform::RunLoop::main().postAsync(
      platform::bindWeak(manager, [](ActivityManager& self) { self.sendListRequest(); }));
  return manager;
}

// Cancels a pending retry and detaches the banner, which a screen may still hold because
// getActivityViewWithFrame() hands out shared ownership.
ActivityManager::~ActivityManager() {
  platform::RunLoop::main().cancelPerforms(this);
  if (bannerView_) bannerView_->setDelegate({});
}

// The number is cast unchecked. filterActivities() compares positions for 0 and activity ids for
// every other value.
void ActivityManager::dealActivityDataRequestType(int32_t type, const std::string& position) {
  dealActivityDataRequest(static_cast<ActivityFilterKind>(type), position);
}

// The type still decides what is compared: with 0 the given id would be matched against positions.
void ActivityManager::dealActivityDataRequestTypeUseActivityId(int32_t type, const std::string& activityId) {
  dealActivityDataRequest(static_cast<ActivityFilterKind>(type), activityId);
}

// While a filter request is unanswered another is dropped whole: its filter does not replace
// the one the coming answer is filtered by.
void ActivityManager::dealActivityDataRequest(ActivityFilterKind kind, const std::string& parameter) {
  KUV_ASSERT_MAIN_THREAD();
  if (requesting_) return;
  // The filter is stored, not sent: the request carries no parameter, and the answer is filtered
  // here when it arrives.
  parseParameter_ = parameter;
  filterKind_ = kind;
  sendListRequest();
  requesting_ = true;
}

void ActivityManager::sendListRequest() {
  const auto self = shared_from_this();
  HomeIndexRequests::requestIndexBannerInfoDataWithTarget(
      self, platform::bindWeak(self, &ActivityManager::activityDataSucceeded),
      platform::bindWeak(self, &ActivityManager::activityDataFailed));
}

// Lists and flags are brought up to date before the posts, so observers read the new state. The
// in-flight mark is lowered last, so a filter request made from inside one of these posts is still
// dropped.
void ActivityManager::activityDataSucceeded(const ResponsePtr& response) {
  activityArray_ = activitiesOf(response);
  filterActivities();
  // A room filter leaves the task flags as they are. Deriving them starts by lowering
  // isMeetTaskConditions_, and a list narrowed to the room's activities would wrongly clear it.
  if (parseParameter_ != kRoomPosition) deriveTaskConditions();
  post(showReceiveButtonNotification);
  post(TaskReveiceLiteralNotification);
  requesting_ = false;
}

// Successes do not reset the count: the third failure since the last give-up ends the retries.
void ActivityManager::activityDataFailed(const ResponsePtr& /*response*/) {
  requesting_ = false;
  // With a limit of 3, the first and second failures each schedule a retry; the third sets the
  // count back to 0, lowers the task condition and announces the give-up.
  if (++connectRetryCount_ >= kMaxFailures) {
    connectRetryCount_ = 0;
    isMeetTaskConditions_ = false;
    post(QVActivityLoadDataFailedNotificationName);
    return;
  }
  post(getactivityDataFailedNotification);
  // The retry uses whatever filter is in force when its answer arrives. It does not raise the
  // in-flight mark, so a screen can set a new filter during the wait.
  platform::RunLoop::main().performAfterDelay(shared_from_this(), kRetryName, platform::seconds(kRetryDelaySeconds),
                                              [](ActivityManager& self) { self.sendListRequest(); });
}

// Rebuilds both banner lists in step, so an entry in one has its picture address at the same index
// in the other. An unset filter matches nothing.
void ActivityManager::filterActivities() {
  bannerDataArray_.clear();
  bannerImageArray_.clear();
  for (const auto& item : activityArray_) {
    const auto& key = filterKind_ == ActivityFilterKind::kPosition ? item.activityPosition : item.activityId;
    if (!parseParameter_ || key != *parseParameter_ || item.activityIsQualif != kActivityFlagYes) continue;
    bannerDataArray_.push_back(item);
    bannerImageArray_.push_back(item.activityImage);
    AsyncImageView::preloadImageWithUrlList(bannerImageArray_, true, true);
  }
  if (bannerDataArray_.empty()) {
    post(QVActivityDisMissActivityViewNotificationName);
  } else if (isIndexbannerViewShowAgain_ || !isIndexBannerEverShowed_) {
    post(QVActivityShowActivityViewNotificationName);
  }
}

// The two display flags are only raised here; the screens lower them.
void ActivityManager::deriveTaskConditions() {
  isMeetTaskConditions_ = false;
  for (const auto& item : bannerDataArray_) {
    // Only the first activity with this id counts. It has already passed the qualification check
    // in filterActivities(), so finding it is enough to meet the condition.
    if (item.activityId != kNewbieTaskActivityId) continue;
    isMeetTaskConditions_ = true;
    if (item.activityTaskFlag == kActivityFlagYes) isShowUserTaskEnter_ = true;
    if (item.with_Coin == kActivityFlagYes) isNotReceive_ = true;
    break;
  }
  if (isThirdLogin_ && UserManager::shareUserManager().isLogin()) {
    // Lowered before the post, so one third-party login is announced once even if an observer
    // causes another answer to be handled.
    isThirdLogin_ = false;
    post(thirdLoginShowTaskNotification);
  }
}

// Selects from the whole answer, so the position asked for need not be the filter in force.
// Returns null when no qualified activity there has a picture, and then leaves the earlier banner
// and its items untouched.
std::shared_ptr<ui::View> ActivityManager::getActivityViewWithFrame(const ui::Rect& frame,
                                                                    const std::string& position) {
  std::vector<QVActivityItem> withPictures;
  for (const auto& item : activityArray_) {
    if (item.activityPosition != position || item.activityIsQualif != kActivityFlagYes) continue;
    AsyncImageView::preloadImageWithUrlList(bannerImageArray_, true, true);
    if (!item.activityImage.empty()) withPictures.push_back(item);
  }
  if (withPictures.empty()) return nullptr;
  // Kept in the same order as the pictures given to the banner, because didSelectImageView() turns
  // a tapped index back into an item through this list.
  bannerItemList_ = std::move(withPictures);
  std::vector<std::string> pictures;
  for (const auto& item : bannerItemList_) pictures.push_back(item.activityImage);
  // The old banner may still be on screen, and its indexes would now point into the new item list,
  // so it stops reporting taps here.
  if (bannerView_) bannerView_->setDelegate({});
  bannerView_ = HYCycleScrollView::make(frame, pictures);
  bannerView_->setPlaceHolderImage(KuvSkinManager::sharedManager().imageNamed("common_bannerLoadHolderImg"));
  bannerView_->setDelegate(weak_from_this());
  return bannerView_;
}

void ActivityManager::didSelectImageView(int index) {
  // The range is checked before the cast to size_t; a negative index would otherwise become a huge
  // one.
  if (index < 0 || static_cast<size_t>(index) >= bannerItemList_.size()) return;
  if (const auto delegate = delegate_.lock())
    delegate->receiveTapGestureWithItem(bannerItemList_[static_cast<size_t>(index)]);
}

void ActivityManager::addDeleteButtonInView(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  auto button = ui::Button::withType(ui::ButtonType::Custom);
  // Placed from the right edge: in a view 320 wide the left edge of the button is at 320 - 41 =
  // 279.
  button->setFrame(
      {view->bounds().size.width - kCloseButtonRightInset, kCloseButtonTop, kCloseButtonSize, kCloseButtonSize});
  auto& skin = KuvSkinManager::sharedManager();
  button->setImage(skin.imageNamed("index_closeBannerbtn_normal.png"), ui::ControlStateNormal);
  button->setImage(skin.imageNamed("index_closeBanenrbtn_highLight.png"), ui::ControlStateHighlighted);
  button->addTarget(shared_from_this(), "cancelAdvertisement:", &ActivityManager::cancelAdvertisement,
                    ui::ControlEventTouchUpInside);
  view->addSubview(button);
}

void ActivityManager::cancelAdvertisement() {
  const auto delegate = delegate_.lock();
  // Without a listening screen nothing takes the banner away, so it is not marked as closed
  // either.
  if (!delegate) return;
  delegate->removeBannerViewFromIndexWithDeleteButton();
  isIndexBannerEverShowed_ = true;
}

void ActivityManager::getUserCurrentKuvConis(const std::string& coins) {
  // An empty text keeps the last known balance instead of turning it into a missing or zero one.
  if (!coins.empty()) currentCoins_ = coins;
}

void ActivityManager::getCurrentGiftCoinsNumer(const std::string& coins) {
  if (!coins.empty()) currentGiftCoins_ = coins;
}

std::optional<long long> ActivityManager::shortfall() const {
  if (!currentCoins_ || !currentGiftCoins_) return std::nullopt;
  // Price minus balance: a gift of 500 with 120 coins gives 380. The result is zero or negative
  // when the balance covers the gift.
  return longLongValue(*currentGiftCoins_) - longLongValue(*currentCoins_);
}

std::optional<std::string> ActivityManager::getUserNeedNumberOfKuvCoinsToSendGift() {
  const auto missing = shortfall();
  // A shortfall under the limit is reported as none, just like an unknown one, so the label falls
  // back to its general text in both cases.
  if (!missing || *missing < kLargeShortfallCoins) return std::nullopt;
  return std::to_string(*missing);
}

std::string ActivityManager::getUserNeedNumberOfKuvCoinsToSendGiftLabelText() {
  const auto missing = getUserNeedNumberOfKuvCoinsToSendGift();
  if (!missing) return kNoMoneyText;
  return "只需要再充" + *missing + "Kuv币，就赠送成功啦~";
}

// Two questions choose one of four prompts: whether the shortfall reaches the limit, and whether a
// qualified room activity is known. The type is stored before the delegate is looked up, so it is
// up to date even when no room listens.
void ActivityManager::controlRoomFirstRechargeAlertType() {
  const auto missing = shortfall();
  const bool largeShortfall = missing && static_cast<double>(*missing) >= kLargeShortfallCoins;
  // The last "room" activity of the filtered answer; an earlier one stays when none is found now.
  for (const auto& item : bannerDataArray_) {
    if (item.activityPosition == kRoomPosition) roomActivityItem_ = item;
  }
  const bool firstRecharge = roomActivityItem_ && longLongValue(roomActivityItem_->activityIsQualif) != 0;
  if (largeShortfall && firstRecharge) {
    rechargeAlertViewType_ = kLimitWithImage;
  } else if (largeShortfall) {
    rechargeAlertViewType_ = kLimitNoImage;
  } else if (firstRecharge) {
    rechargeAlertViewType_ = kNormalWithImage;
  } else {
    rechargeAlertViewType_ = kNormalNoImage;
  }
  const auto delegate = roomAlertDelegate_.lock();
  if (!delegate) return;
  switch (rechargeAlertViewType_) {
    case kNormalNoImage:
      delegate->rechargeNormalNoImageAlertView();
      break;
    case kNormalWithImage:
      delegate->rechargeNormalWithImageAlertView();
      break;
    case kLimitNoImage:
      delegate->rechargeAlertViewTypeLimitNoImageAlertView();
      break;
    default:
      delegate->rechargeAlertViewTypeLimitWithImageAlertView();
      break;
  }
}

std::shared_ptr<ui::View> ActivityManager::roomAlertViewContentView() {
  auto content = std::make_shared<ui::View>(kPromptContentFrame);
  auto label = std::make_shared<ui::Label>(kPromptTextFrame);
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setText(getUserNeedNumberOfKuvCoinsToSendGiftLabelText());
  // Shrinks to fit the width.
  for (double size = kPromptFontSize; size >= kPromptMinimumFontSize; size -= 0.5) {
    label->setFont(ui::Font::systemFont(size));
    if (label->sizeThatFits({1e6, kPromptTextFrame.size.height}).width <= kPromptTextFrame.size.width) break;
  }
  content->addSubview(label);
  auto picture = std::make_shared<AsyncImageView>(kPromptPictureFrame);
  picture->setBackgroundColor(ui::Color::clear());
  // The item is chosen in controlRoomFirstRechargeAlertType(), so that must run first for the
  // picture to load; without an item the picture view is added empty.
  if (roomActivityItem_) picture->loadImageByImageViewWithUrl(roomActivityItem_->activityImage, true, true);
  content->addSubview(picture);
  return content;
}
