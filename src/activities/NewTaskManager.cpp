/*
 * Fetches the newbie-task list and turns each non-empty answer into flags that other screens can
 * read without asking the server. A request binds its success handler weakly, the handler extracts
 * the task items, and taskListArrived stores them and updates the flags. It compares the previous
 * reward flag with the new list, so the order of reading and overwriting that flag matters.
 */
#include "activities/NewTaskManager.h"

#include <algorithm>
#include <any>

#include "dataservice/HomeIndexRequests.h"
#include "platform/MainThread.h"
#include "platform/NotificationCenter.h"
#include "platform/WeakCallback.h"

std::shared_ptr<NewTaskManager> NewTaskManager::sharedManager() {
  static const std::shared_ptr<NewTaskManager> manager = make();
  return manager;
}

std::shared_ptr<NewTaskManager> NewTaskManager::make() {
  auto manager = std::make_shared<NewTaskManager>();
  // The request needs shared_from_this, which works only once a shared_ptr owns the manager, so it
  // is sent here and not from a constructor.
  manager->requestTaskData();
  return manager;
}

void NewTaskManager::requestTaskData() {
  KUV_ASSERT_MAIN_THREAD();
  const auto self = shared_from_this();
  HomeIndexRequests::requestTaskListInfoDataWithTarget(
      self, platform::bindWeak(self, &NewTaskManager::requestSucceeded), [](const ResponsePtr&) {});
}

void NewTaskManager::requestSucceeded(const ResponsePtr& response) { taskListArrived(newbieTasksOf(response)); }

void NewTaskManager::taskListArrived(const std::vector<QVNewbieTaskItem>& list) {
  // Returning before any assignment keeps the last list and its flags.
  if (list.empty()) return;
  taskListDataArray_ = list;
  const bool rewardWaits = std::any_of(list.begin(), list.end(), [](const QVNewbieTaskItem& task) {
    return task.taskStatus == newbie_task::kRewardWaiting;
  });
  // The reward marks go with the last waiting reward, whoever collected it.
  const bool lastRewardCollected = isHasNotReceive_ && !rewardWaits;
  // Overwritten only after lastRewardCollected has compared the old value with the new one.
  isHasNotReceive_ = rewardWaits;
  for (const auto& task : list) {
    // Both a waiting and a collected reward count as done, so "1" and "2" raise the flags below.
    if (task.taskStatus == newbie_task::kNotDone) continue;
    if (task.taskID == newbie_task::kRegistration) isReceiveRegTaskReward_ = true;
    if (task.taskID == newbie_task::kFollowAnchor) isReceiveAnchorTaskReward_ = true;
    if (task.taskID == newbie_task::kNextDayLogin) isReceiveNextDayLoginTaskReward_ = true;
  }
  if (lastRewardCollected) {
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(hideTipsWithTaskStatusNotification);
    center.post(hideTipsViewWithTaskNotification);
  }
}

std::vector<QVNewbieTaskItem> newbieTasksOf(const ResponsePtr& response) {
  std::vector<QVNewbieTaskItem> list;
  if (!response || !response->returnDataArray) return list;
  for (const auto& value : *response->returnDataArray) {
    // The pointer form of any_cast yields null for a value of another type, so such entries are
    // skipped without an exception.
    if (const auto* item = std::any_cast<QVNewbieTaskItem>(&value)) list.push_back(*item);
  }
  return list;
}
