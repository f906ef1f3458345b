#pragma once

#include <memory>

#include "roomkit/NewbieTasks.h"

// The newbie tasks the account screens use: the installed ones, or, until the activities
// subsystem installs its own, a stand-in that keeps the flags, answers a QQ or Weibo login's
// task check at once with "no newbie-task activity runs", and opens a coming-soon task screen.
// Main thread only.
NewbieTasks& accountNewbieTasks();

// The stand-in (tests script its answers).
class PlaceholderNewbieTasks : public NewbieTasks {
 public:
  [[nodiscard]] bool isThirdLogin() const override { return thirdLogin; }
  void setIsThirdLogin(bool on) override;
  [[nodiscard]] bool isMeetTaskConditions() const override { return meetTaskConditions; }
  void setIsMeetTaskConditions(bool on) override { meetTaskConditions = on; }
  [[nodiscard]] bool isNotReceive() const override { return notReceive; }
  [[nodiscard]] bool isShowUserTaskEnter() const override { return showUserTaskEnter; }
  void setIsShowUserTaskEnter(bool on) override { showUserTaskEnter = on; }
  [[nodiscard]] bool isHasNotReceive() const override { return hasNotReceive; }
  void setIsHasNotReceive(bool on) override { hasNotReceive = on; }
  void setIsReadingTaskList(bool on) override { readingTaskList = on; }
  void requestTaskData() override { ++taskDataRequests; }
  [[nodiscard]] std::shared_ptr<platform::ui::ViewController> makeNewTaskViewController() override;
  [[nodiscard]] bool isNewTaskScreen(const platform::ui::ViewController& screen) const override;

  bool thirdLogin = false;
  bool meetTaskConditions = false;
  bool notReceive = false;
  bool showUserTaskEnter = false;
  bool hasNotReceive = false;
  bool readingTaskList = false;
  int taskDataRequests = 0;
  // When set, a third-party login's check is answered on a later turn ("thirdLoginShowTask"),
  // as the activity manager does once its activity answer is in.
  bool answersThirdLoginCheck = true;
};
