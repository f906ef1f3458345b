#pragma once

#include "screens/BaseUIViewController.h"

// The lottery switches (activities subsystem) as the room screen reads them. Main thread only.
class LotteryManager {
 public:
  virtual ~LotteryManager() = default;
  // The init configuration's room lottery switch.
  [[nodiscard]] virtual bool isLotteryRoomOpen() const = 0;
  // YES unless the badge was cleared today.
  [[nodiscard]] virtual bool isShowBadgeState() const = 0;
};

// Posted when the lottery badge state or an entrance switch changes; no payload.
inline constexpr char LuckyDrawEntranceBadgeShowStateNotification[] = "LuckyDrawEntranceBadgeShowStateNotification";
// Posted when the init configuration's room lottery switch changed; no payload.
inline constexpr char RoomLuckyDrawEntranceStateChangedNotification[] = "RoomLuckyDrawEntranceStateChangedNotification";

// The lottery screen ("DrawForPrizeViewController", activities subsystem) as a room panel opens
// it (RoomRouter's LotteryRoute); a panel finds one already on the navigation stack by its type.
class DrawForPrizeViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
};
