/*
 * Adapts two managers to the one interface the account screens use. Calls are forwarded and no
 * flag is copied, so a change made through either side is seen by the other at once.
 */
#include "activities/ActivityNewbieTasks.h"

#include "activities/ActivityManager.h"
#include "activities/NewTaskManager.h"
#include "activities/NewTaskViewController.h"

// Both managers must be non-null, since the forwarding calls use them unchecked. Shared ownership
// keeps them alive as long as this object.
ActivityNewbieTasks::ActivityNewbieTasks(std::shared_ptr<ActivityManager> activities,
                                         std::shared_ptr<NewTaskManager> tasks)
    : activities_(std::move(activities)), tasks_(std::move(tasks)) {}

bool ActivityNewbieTasks::isThirdLogin() const { return activities_->isThirdLogin(); }
void ActivityNewbieTasks::setIsThirdLogin(bool on) { activities_->setIsThirdLogin(on); }
bool ActivityNewbieTasks::isMeetTaskConditions() const { return activities_->isMeetTaskConditions(); }
void ActivityNewbieTasks::setIsMeetTaskConditions(bool on) { activities_->setIsMeetTaskConditions(on); }
bool ActivityNewbieTasks::isNotReceive() const { return activities_->isNotReceive(); }
bool ActivityNewbieTasks::isShowUserTaskEnter() const { return activities_->isShowUserTaskEnter(); }
void ActivityNewbieTasks::setIsShowUserTaskEnter(bool on) { activities_->setIsShowUserTaskEnter(on); }
bool ActivityNewbieTasks::isHasNotReceive() const { return tasks_->isHasNotReceive(); }
void ActivityNewbieTasks::setIsReadingTaskList(bool on) { tasks_->setIsReadingTaskList(on); }
void ActivityNewbieTasks::setIsHasNotReceive(bool on) { tasks_->setIsHasNotReceive(on); }
void ActivityNewbieTasks::requestTaskData() { tasks_->requestTaskData(); }

std::shared_ptr<platform::ui::ViewController> ActivityNewbieTasks::makeNewTaskViewController() {
  // The screen gets the same task manager that the flags here go to, so both work on one state.
  return NewTaskViewController::make(tasks_);
}

bool ActivityNewbieTasks::isNewTaskScreen(const platform::ui::ViewController& screen) const {
  // The pointer form of the cast gives null for another kind of screen, where the reference form
  // would throw.
  return dynamic_cast<const NewTaskViewController*>(&screen) != nullptr;
}
