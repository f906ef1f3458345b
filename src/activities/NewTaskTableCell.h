#pragma once

#include <memory>
#include <string>

#include "activities/WallClock.h"
#include "dataservice/QVNewbieTaskItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutBindings.h"
#include "platform/ui/TableViewCell.h"

namespace platform {
class Timer;
}

// Posted (no payload) by a task row when the online task's count-down has just run out on screen.
inline constexpr char TaskCompletedNotification[] = "TaskCompleted";

class NewTaskTableCellDelegate {
 public:
  virtual ~NewTaskTableCellDelegate() = default;
  virtual void receiveButtonClick(const QVNewbieTaskItem& item) = 0;
};

// One newbie task of the task screen, from the layout file "NewTaskTableCell": the task's name,
// its description (for the online task a live count-down of the 900 s after login), its reward
// (coins, or the present label for task "0") and the receive button of its state. Only rows of
// undone tasks highlight when touched.
//
// The count-down's repeating 1 s timer runs while the row is in a window: it stops when the time
// is up, for a guest, when the row is filled again, when it leaves the window (its screen popped
// or covered) and when it is destroyed; a row back in a window counts down again. Main thread only.
class NewTaskTableCell : public platform::ui::TableViewCell {
 public:
  static constexpr char kLayoutName[] = "NewTaskTableCell";
  static constexpr char kIdentifier[] = "Identifier";
  static constexpr int kOnlineSeconds = 900;
  static constexpr int kSecondsPerDay = 86400;
  static constexpr char kLoginTimeKey[] = "loginTime";
  static constexpr char kCannotClickPicture[] = "personal_task_recrive_button_cannot_click";

  using TableViewCell::TableViewCell;
  ~NewTaskTableCell() override;
  static std::shared_ptr<NewTaskTableCell> make();
  const platform::ui::LayoutBindings& layoutBindings() const;

  void loadDataWithNewbieTaskItem(const QVNewbieTaskItem& item);
  void setDelegate(std::weak_ptr<NewTaskTableCellDelegate> delegate) { delegate_ = std::move(delegate); }
  // Rows of undone tasks turn light grey while touched.
  void draw(platform::ui::GraphicsContext& context, const platform::ui::Rect& dirty) override;

  // Seconds of the online task left now: 900 minus the time of day since the stored login time
  // ("HH:mm:ss", a day added when negative); 0 without a stored login time.
  [[nodiscard]] static int remainingOnlineSeconds(const std::string& loginTime,
                                                  std::chrono::system_clock::time_point now);
  // The date and time the rows read (tests set their own).
  static WallClock& clock();

  [[nodiscard]] const QVNewbieTaskItem& item() const { return item_; }
  [[nodiscard]] const std::string& taskState() const { return taskState_; }
  [[nodiscard]] std::shared_ptr<platform::Timer> onlineTimer() const { return onlineTimer_; }
  // One count-down step (the timer's tick; tests call it too).
  void updateOnlineTime();

  std::shared_ptr<platform::ui::Label> taskName;
  std::shared_ptr<platform::ui::Label> taskdesc;
  std::shared_ptr<platform::ui::Label> qvCoinNumber;
  std::shared_ptr<platform::ui::ImageView> qvCoinImage;
  std::shared_ptr<platform::ui::Button> receiveBtn;
  std::shared_ptr<platform::ui::Label> presentLable;

 protected:
  void didMoveToWindow() override;

 private:
  void startOnlineTimer();
  void stopOnlineTimer();
  void applyState(const std::string& state);
  void receiveButtonClicked(platform::ui::Control& sender);

  std::string taskState_;
  std::string taskID_;
  QVNewbieTaskItem item_;
  std::weak_ptr<NewTaskTableCellDelegate> delegate_;
  std::shared_ptr<platform::Timer> onlineTimer_;
  std::string onlineTaskFinishDesc_;
  // The count-down has shown a remaining time: its end is news ("TaskCompleted").
  bool shownRemaining_ = false;
  // The count-down ended (time up or a guest): a return to a window does not restart it.
  bool countDownOver_ = false;
};
