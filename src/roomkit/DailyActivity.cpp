/*
 * Holds the run's single manager slot, assignable through the returned reference.
 */
#include "roomkit/DailyActivity.h"

std::shared_ptr<DailyActivity>& DailyActivity::shared() {
  static std::shared_ptr<DailyActivity> manager;
  return manager;
}
