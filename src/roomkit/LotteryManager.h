#pragma once

#include "screens/BaseUIViewController.h"

// The lottery switches and the daily badge (activities subsystem) as the lottery's entrances read
// them: the room screen and its "more" tab, the personal centre, the main screen's tab. Each
// entrance reads them again whenever LuckyDrawEntranceBadgeShowStateNotification arrives.
// Main thread only.
class LotteryManager {
 public:
  virtual ~LotteryManager() = default;
  // The init configuration's personal-centre lottery switch.
  [[nodiscard]] virtual bool isLotteryMeOpen() const = 0;
  // The init configuration's room lottery switch.
  [[nodiscard]] virtual bool isLotteryRoomOpen() const = 0;
  // YES unless the lottery was opened today (its init request sent).
  [[nodiscard]] virtual bool isShowBadgeState() const = 0;
};

// Posted when the lottery badge state or an entrance switch changes; no payload.
inline constexpr char LuckyDrawEntranceBadgeShowStateNotification[] = "LuckyDrawEntranceBadgeShowStateNotification";
// Posted when the init configuration's room lottery switch changed; no payload.
inline constexpr char RoomLuckyDrawEntranceStateChangedNotification[] = "RoomLuckyDrawEntranceStateChangedNotification";
// Posted when the init configuration's personal-centre lottery switch changed; no payload.
inline constexpr char MeLuckyDrawEntranceStateChangedNotification[] = "MeLuckyDrawEntranceStateChangedNotification";

// The lottery screen ("DrawForPrizeViewController", activities subsystem) as a room panel opens
// it (RoomRouter's LotteryRoute); a panel finds one already on the navigation stack by its type.
class DrawForPrizeViewController : public BaseUIViewController {
 public:
  using BaseUIViewController::BaseUIViewController;
};
