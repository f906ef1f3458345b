#pragma once

#include <memory>

#include "roomkit/ActivityManager.h"
#include "roomkit/LotteryManager.h"

// The activities subsystem's managers the room uses, installed by app/. A manager left null is
// replaced by the live room's stand-in when a room screen is made. Main thread only.
struct RoomActivities {
  std::shared_ptr<QVActivityManager> activityManager;
  std::shared_ptr<LotteryManager> lotteryManager;

  // The managers in use for the run.
  static RoomActivities& shared();
};
