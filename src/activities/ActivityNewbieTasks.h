#pragma once

#include <memory>

#include "roomkit/NewbieTasks.h"

class ActivityManager;
class NewTaskManager;

// The newbie tasks as the account screens use them: the activity manager's task flags, the task
// manager and the task screen. app/ installs one over the run's managers. Main thread only.
class ActivityNewbieTasks : public NewbieTasks {
 public:
  ActivityNewbieTasks(std::shared_ptr<ActivityManager> activities, std::shared_ptr<NewTaskManager> tasks);

  [[nodiscard]] bool isThirdLogin() const override;
  void setIsThirdLogin(bool on) override;
  [[nodiscard]] bool isMeetTaskConditions() const override;
  void setIsMeetTaskConditions(bool on) override;
  [[nodiscard]] bool isNotReceive() const override;
  [[nodiscard]] bool isShowUserTaskEnter() const override;
  void setIsShowUserTaskEnter(bool on) override;
  [[nodiscard]] bool isHasNotReceive() const override;
  void setIsReadingTaskList(bool on) override;
  void setIsHasNotReceive(bool on) override;
  void requestTaskData() override;
  [[nodiscard]] std::shared_ptr<platform::ui::ViewController> makeNewTaskViewController() override;
  [[nodiscard]] bool isNewTaskScreen(const platform::ui::ViewController& screen) const override;

 private:
  std::shared_ptr<ActivityManager> activities_;
  std::shared_ptr<NewTaskManager> tasks_;
};
