#pragma once

#include <memory>
#include <vector>

#include "platform/ObserverToken.h"
#include "screens/CommandAlertView.h"

class VersionCheckManager;

// The update tip the application shows when a newer version is announced: optional (update now
// at index 0, later at index 1) or forced (one update button at index 2), as the service says.
// Updating opens the store page and shows the tip again at once, so a forced tip never goes
// away. Main thread only; made with make(), it observes CheckNewVersionSuccessNotification.
class UpdateTip : public CommandAlertViewDelegate, public std::enable_shared_from_this<UpdateTip> {
 public:
  static constexpr char kTitle[] = "新版本更新提示";
  static constexpr char kUpdateNow[] = "立即更新";
  static constexpr char kLater[] = "暂不更新";

  static std::shared_ptr<UpdateTip> make(std::shared_ptr<VersionCheckManager> versions);

  // Shows the tip of the last version answer.
  void forceUpdateVersionTip();
  void commandAlert(CommandAlertView& alert, int64_t clickedBtnIndex) override;
  // The tip on screen, if any.
  std::shared_ptr<CommandAlertView> shownTip() const { return tip_.lock(); }

 private:
  explicit UpdateTip(std::shared_ptr<VersionCheckManager> versions) : versions_(std::move(versions)) {}

  std::shared_ptr<VersionCheckManager> versions_;
  std::weak_ptr<CommandAlertView> tip_;
  platform::ObserverToken observation_;
};
