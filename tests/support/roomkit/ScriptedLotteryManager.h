#pragma once

#include "roomkit/LotteryManager.h"

namespace testsupport {

// The lottery's switches and daily badge as a test sets them: each entrance reads the fields as
// they stand. Everything starts closed and without a badge.
class ScriptedLotteryManager : public LotteryManager {
 public:
  [[nodiscard]] bool isLotteryMeOpen() const override;
  [[nodiscard]] bool isLotteryRoomOpen() const override;
  [[nodiscard]] bool isShowBadgeState() const override;

  bool meOpen = false;
  bool roomOpen = false;
  bool badge = false;
};

}  // namespace testsupport
