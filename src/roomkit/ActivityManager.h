#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dataservice/QVActivityItem.h"
#include "platform/ui/View.h"

// The activity manager (activities subsystem) as the room screen and the home index use it.
// Main thread only.

// Posted (no payload) when an activity answer left something to show at the asked position,
// and when it left nothing.
inline constexpr char QVActivityShowActivityViewNotificationName[] = "QVActivityShowActivityViewNotificationName";
inline constexpr char QVActivityDisMissActivityViewNotificationName[] = "QVActivityDisMissActivityViewNotificationName";

// The owner of the home banner: hears a tapped picture's activity and the banner's close button.
// Held weakly.
class QVActivityManagerDelegate {
 public:
  virtual ~QVActivityManagerDelegate() = default;
  virtual void receiveTapGestureWithItem(const QVActivityItem& /*item*/) {}
  virtual void removeBannerViewFromIndexWithDeleteButton() {}
};

// The room prompts the activity manager asks its room delegate to show when a gift failed for
// lack of coins. Held weakly; an entry the delegate does not override shows nothing.
class QVActivityManager_RoomAlertDelegate {
 public:
  virtual ~QVActivityManager_RoomAlertDelegate() = default;
  virtual void rechargeNormalNoImageAlertView() {}
  virtual void rechargeNormalWithImageAlertView() {}
  virtual void rechargeAlertViewTypeLimitNoImageAlertView() {}
  virtual void rechargeAlertViewTypeLimitWithImageAlertView() {}
};

class QVActivityManager {
 public:
  // The prompt kinds of controlRoomFirstRechargeAlertType, from two tests: the missing amount
  // is kLargeShortfallCoins or more, and the user has never recharged.
  enum RoomPromptKind : int32_t {
    kNormalNoImage = 0,    // neither
    kNormalWithImage = 1,  // only a first recharge
    kLimitNoImage = 2,     // only a large shortfall
    kLimitWithImage = 3,   // both
  };
  // A shortfall of this many coins or more is recharged for the missing amount itself.
  static constexpr int32_t kLargeShortfallCoins = 6000;

  virtual ~QVActivityManager() = default;
  virtual void setRoomAlertDelegate(std::weak_ptr<QVActivityManager_RoomAlertDelegate> delegate) = 0;
  // Loads and announces the activities of a position (the room screen: 0, "room"; the home
  // index: 0, "index"). A call while an earlier one is unanswered is dropped.
  virtual void dealActivityDataRequestType(int32_t type, const std::string& position) = 0;

  // The home banner: a carousel over the pictures of the qualified activities of `position`, or
  // null when none has a picture. Taps reach the delegate.
  [[nodiscard]] virtual std::shared_ptr<platform::ui::View> getActivityViewWithFrame(
      const platform::ui::Rect& /*frame*/, const std::string& /*position*/) {
    return nullptr;
  }
  // Adds the banner's close button to `view` (its top right corner).
  virtual void addDeleteButtonInView(const std::shared_ptr<platform::ui::View>& /*view*/) {}
  virtual void setDelegate(const std::weak_ptr<QVActivityManagerDelegate>& /*delegate*/) {}
  // NO: a banner the user closed is not announced again.
  virtual void setIsIndexbannerViewShowAgain(bool /*on*/) {}
  // The coin balance and the total price of the gift being sent, as the gift panels last knew
  // them (decimal texts; an empty text is ignored).
  virtual void getUserCurrentKuvConis(const std::string& /*coins*/) {}
  virtual void getCurrentGiftCoinsNumer(const std::string& /*coins*/) {}
  // Chooses the prompt kind and calls the matching entry of the room delegate.
  virtual void controlRoomFirstRechargeAlertType() = 0;
  // The prompt text: "只需要再充%@Kuv币，就赠送成功啦~" with the missing amount, or
  // "客官抱歉,您的钱财不足,请充值...".
  [[nodiscard]] virtual std::string getUserNeedNumberOfKuvCoinsToSendGiftLabelText() = 0;
  // The missing amount ("%d") when it is kLargeShortfallCoins or more, else none.
  [[nodiscard]] virtual std::optional<std::string> getUserNeedNumberOfKuvCoinsToSendGift() = 0;
  // A 280 by 125 view: the prompt text (280 by 30) over the first-recharge picture.
  [[nodiscard]] virtual std::shared_ptr<platform::ui::View> roomAlertViewContentView() = 0;
};
