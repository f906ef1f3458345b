#pragma once

#include <memory>

#include "platform/ui/ViewController.h"

// The newbie-task state of the activities subsystem (the activity manager's task flags and the
// task manager) and its task screen, as the account screens use them. app/ installs the
// activities' own; until then the account subsystem fills in its stand-in. Main thread only.

// Posted (no payload) by the activity manager when its activity answer arrives while a QQ or
// Weibo login is being checked for the newbie task.
inline constexpr char thirdLoginShowTaskNotification[] = "thirdLoginShowTask";
// Posted (no payload) when a newbie-task reward waits: the personal centre shows its button.
inline constexpr char showReceiveButtonNotification[] = "showReceiveButton";
// Posted (no payload) when a newbie-task reward has become receivable.
inline constexpr char TaskReveiceNotification[] = "TaskReveiceNotification";

class NewbieTasks {
 public:
  virtual ~NewbieTasks() = default;

  // The activity manager's flags (activity "3", the newbie-task activity).
  [[nodiscard]] virtual bool isThirdLogin() const = 0;
  virtual void setIsThirdLogin(bool on) = 0;
  [[nodiscard]] virtual bool isMeetTaskConditions() const = 0;
  virtual void setIsMeetTaskConditions(bool on) = 0;
  [[nodiscard]] virtual bool isNotReceive() const = 0;
  [[nodiscard]] virtual bool isShowUserTaskEnter() const = 0;
  virtual void setIsShowUserTaskEnter(bool on) = 0;

  // The task manager: a reward waits; the task list of the user now logged in.
  [[nodiscard]] virtual bool isHasNotReceive() const = 0;
  virtual void setIsHasNotReceive(bool on) = 0;
  virtual void setIsReadingTaskList(bool on) = 0;
  virtual void requestTaskData() = 0;

  // A new newbie-task screen ("NewTaskViewController"), and whether a screen is one.
  [[nodiscard]] virtual std::shared_ptr<platform::ui::ViewController> makeNewTaskViewController() = 0;
  [[nodiscard]] virtual bool isNewTaskScreen(const platform::ui::ViewController& screen) const = 0;

  // The tasks in use for the run; null until app/ or the account subsystem installs them.
  static std::shared_ptr<NewbieTasks>& shared();
};
