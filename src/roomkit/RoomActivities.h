#pragma once

#include <memory>

#include "roomkit/ActivityManager.h"
#include "roomkit/LotteryManager.h"
#include "roomkit/NewTaskManager.h"

// The activities subsystem's managers the room uses, installed by app/ before a room screen is
// made; the room screen's tests install recording doubles. Main thread only.
struct RoomActivities {
  std::shared_ptr<QVActivityManager> activityManager;
  std::shared_ptr<LotteryManager> lotteryManager;
  // Null until the activities subsystem installs one: no panel then announces a newbie task.
  std::shared_ptr<QVNewTaskManager> newTaskManager;

  // The managers in use for the run.
  static RoomActivities& shared();
};
