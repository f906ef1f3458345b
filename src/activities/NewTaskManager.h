#pragma once

#include <memory>
#include <vector>

#include "dataservice/QVNewbieTaskItem.h"
#include "dataservice/ResponseItem.h"
#include "roomkit/NewTaskManager.h"

// The newbie tasks' ids and states as the server sends them.
namespace newbie_task {
inline constexpr char kRegistration[] = "4";
inline constexpr char kFollowAnchor[] = "5";
inline constexpr char kOnline[] = "6";
inline constexpr char kNextDayLogin[] = "9";
inline constexpr char kPresent[] = "0";
inline constexpr char kNotDone[] = "0";
inline constexpr char kRewardWaiting[] = "1";
inline constexpr char kRewardCollected[] = "2";
}  // namespace newbie_task

// The single holder of the last newbie-task list ("activity/gettasklist.do") and of the flags
// other screens read: a reward waits; the registration, follow-an-anchor and next-day-login tasks
// were done. Lists raise the task flags, only creation lowers them; the reward flag follows each
// list (the login hub and the registration-success screen raise it too), and a list without a
// waiting reward after one with it posts the hide-tips notifications so the marks go. An empty
// answer or a failure changes nothing. Main thread only.
class NewTaskManager : public QVNewTaskManager, public std::enable_shared_from_this<NewTaskManager> {
 public:
  // The manager of the run, made on first use (its first list request then goes out).
  static std::shared_ptr<NewTaskManager> sharedManager();
  // A manager of its own that has asked for the list (tests).
  static std::shared_ptr<NewTaskManager> make();

  void requestTaskData();

  [[nodiscard]] bool isHasNotReceive() const { return isHasNotReceive_; }
  void setIsHasNotReceive(bool on) { isHasNotReceive_ = on; }
  [[nodiscard]] bool isReceiveRegTaskReward() const { return isReceiveRegTaskReward_; }
  [[nodiscard]] bool isReceiveAnchorTaskReward() const override { return isReceiveAnchorTaskReward_; }
  [[nodiscard]] bool isReceiveNextDayLoginTaskReward() const { return isReceiveNextDayLoginTaskReward_; }
  [[nodiscard]] bool isReadingTaskList() const { return isReadingTaskList_; }
  void setIsReadingTaskList(bool on) { isReadingTaskList_ = on; }
  [[nodiscard]] const std::vector<QVNewbieTaskItem>& taskListDataArray() const { return taskListDataArray_; }

  // The list answer (also how tests hand one over).
  void taskListArrived(const std::vector<QVNewbieTaskItem>& list);

 private:
  void requestSucceeded(const ResponsePtr& response);

  bool isHasNotReceive_ = false;
  bool isReceiveRegTaskReward_ = false;
  bool isReceiveAnchorTaskReward_ = false;
  bool isReceiveNextDayLoginTaskReward_ = false;
  bool isReadingTaskList_ = false;
  std::vector<QVNewbieTaskItem> taskListDataArray_;
};

// The task items of a list answer.
std::vector<QVNewbieTaskItem> newbieTasksOf(const ResponsePtr& response);
