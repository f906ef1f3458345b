#pragma once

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
