#include "account/AccountTasks.h"

#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "screens/ComingSoonScreen.h"

namespace {

// A type of its own, so isNewTaskScreen() can tell this screen from other coming-soon screens.
class PlaceholderNewTaskScreen : public ComingSoonScreen {
 public:
  PlaceholderNewTaskScreen() : ComingSoonScreen("新手任务") {}
};

}  // namespace

NewbieTasks& accountNewbieTasks() {
  auto& tasks = NewbieTasks::shared();
  if (!tasks) tasks = std::make_shared<PlaceholderNewbieTasks>();
  return *tasks;
}

void PlaceholderNewbieTasks::setIsThirdLogin(bool on) {
  thirdLogin = on;
  if (!on || !answersThirdLoginCheck) return;
  // No activity list to load: the check is answered on the next turn, no task conditions met.
  platform::RunLoop::main().postAsync(
      [] { platform::NotificationCenter::defaultCenter().post(thirdLoginShowTaskNotification); });
}

std::shared_ptr<platform::ui::ViewController> PlaceholderNewbieTasks::makeNewTaskViewController() {
  return std::make_shared<PlaceholderNewTaskScreen>();
}

bool PlaceholderNewbieTasks::isNewTaskScreen(const platform::ui::ViewController& screen) const {
  return dynamic_cast<const PlaceholderNewTaskScreen*>(&screen) != nullptr;
}
