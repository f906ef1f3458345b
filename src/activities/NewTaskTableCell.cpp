/*
 * Fills a reusable task row and, for the online task, drives a count-down on a repeating timer.
 * Loading an item resets the count-down state, sets the labels and button, and performs the first
 * tick itself. Later ticks recompute the time left from the stored login time and the clock, so a
 * late or missed tick causes no drift. When the time runs out on a row that had shown it, a
 * notification goes out.
 */
#include "activities/NewTaskTableCell.h"

#include <cstdio>
#include <ctime>

#include "activities/NewTaskManager.h"
#include "dataservice/UserManager.h"
#include "foundation/KuvSkinManager.h"
#include "platform/NotificationCenter.h"
#include "platform/Timer.h"
#include "platform/UserDefaults.h"
#include "platform/WeakCallback.h"

namespace ui = platform::ui;

namespace {

constexpr double kCountDownSeconds = 1.0;
constexpr ui::Color kTouchedUndoneRow = ui::Color::rgb255(233, 233, 233);
// The receive button: pink while a reward waits, grey otherwise.
constexpr ui::Color kReceiveButtonColour = ui::Color::rgb255(247, 86, 128);
constexpr ui::Color kUndoneButtonColour = ui::Color::rgb255(190, 184, 186);

// Seconds since midnight of a local time of day.
std::optional<int> secondsOfDay(const std::string& text) {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  char rest = 0;
  // The trailing %c catches leftover text: "10:05:30" converts three fields and is accepted,
  // "10:05:30x" converts four and "10:05" two, so both of those give nullopt.
  if (std::sscanf(text.c_str(), "%d:%d:%d%c", &hours, &minutes, &seconds, &rest) != 3) return std::nullopt;
  return hours * 3600 + minutes * 60 + seconds;
}

int secondsOfDay(std::chrono::system_clock::time_point time) {
  const std::time_t t = std::chrono::system_clock::to_time_t(time);
  std::tm local{};
  localtime_r(&t, &local);
  return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

}  // namespace

WallClock& NewTaskTableCell::clock() {
  static WallClock clock = systemWallClock();
  return clock;
}

std::shared_ptr<NewTaskTableCell> NewTaskTableCell::make() {
  auto cell = fromLayout<NewTaskTableCell>(kLayoutName, kIdentifier);
  if (cell) cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
  return cell;
}

// Invalidates the repeating timer, which would otherwise go on ticking without its row.
NewTaskTableCell::~NewTaskTableCell() { stopOnlineTimer(); }

const ui::LayoutBindings& NewTaskTableCell::layoutBindings() const {
  using C = NewTaskTableCell;
  static const ui::LayoutBindings table = ui::LayoutBindings::of<C>()
                                              .outlet("taskName", &C::taskName)
                                              .outlet("taskdesc", &C::taskdesc)
                                              .outlet("qvCoinNumber", &C::qvCoinNumber)
                                              .outlet("qvCoinImage", &C::qvCoinImage)
                                              .outlet("receiveBtn", &C::receiveBtn)
                                              .outlet("presentLable", &C::presentLable)
                                              .action("receiveButtonClicked:", &C::receiveButtonClicked);
  return table;
}

int NewTaskTableCell::remainingOnlineSeconds(const std::string& loginTime, std::chrono::system_clock::time_point now) {
  const auto login = secondsOfDay(loginTime);
  if (!login) return 0;
  int since = secondsOfDay(now) - *login;
  // A negative difference means midnight has passed: login 23:55:00 is 86100 and now 00:05:00 is
  // 300, so -85800 becomes 600 and 300 seconds are left.
  if (since < 0) since += kSecondsPerDay;
  return std::max(0, kOnlineSeconds - since);
}

// A row filled again for another task stops the count-down of the one before.
void NewTaskTableCell::loadDataWithNewbieTaskItem(const QVNewbieTaskItem& item) {
  stopOnlineTimer();
  shownRemaining_ = false;
  countDownOver_ = false;
  if (item.taskID == newbie_task::kOnline) {
    // The description is held back while the count-down uses the label, and is written there when
    // it ends.
    onlineTaskFinishDesc_ = item.taskDesc;
    startOnlineTimer();
  } else if (taskdesc) {
    taskdesc->setText(item.taskDesc);
  }
  item_ = item;
  taskID_ = item.taskID;
  if (taskName) taskName->setText(item.taskName);
  if (qvCoinNumber) qvCoinNumber->setText(item.rewardNumber);
  const bool present = item.taskID == newbie_task::kPresent;
  if (qvCoinNumber) qvCoinNumber->setHidden(present);
  if (qvCoinImage) qvCoinImage->setHidden(present);
  if (presentLable) presentLable->setHidden(!present);
  // Must precede the first tick below, since that tick may post a notification and the row should
  // be completely filled by then.
  applyState(item.taskStatus);
  // The count-down shows at once rather than a blank line for its first second.
  if (onlineTimer_) updateOnlineTime();
}

// Maps the task state to the button's title, colour and enabled flag; only a waiting reward makes
// it clickable. The state is stored even without a button, because draw reads it.
void NewTaskTableCell::applyState(const std::string& state) {
  taskState_ = state;
  if (!receiveBtn) return;
  const unsigned states[] = {ui::ControlStateNormal, ui::ControlStateHighlighted};
  if (state == newbie_task::kNotDone) {
    for (const auto s : states) receiveBtn->setTitle("未完成", s);
    receiveBtn->setBackgroundImage(KuvSkinManager::sharedManager().imageNamed(kCannotClickPicture),
                                   ui::ControlStateNormal);
    receiveBtn->setBackgroundColor(kUndoneButtonColour);
    receiveBtn->setEnabled(false);
  } else if (state == newbie_task::kRewardWaiting || state == newbie_task::kRewardCollected) {
    for (const auto s : states) receiveBtn->setTitle("已完成", s);
    receiveBtn->setBackgroundColor(state == newbie_task::kRewardWaiting ? kReceiveButtonColour : kUndoneButtonColour);
    receiveBtn->setEnabled(state == newbie_task::kRewardWaiting);
  }
}

void NewTaskTableCell::startOnlineTimer() {
  // The timer's callback holds the row weakly, so a running timer does not keep the row alive and
  // the destructor can still stop it.
  const std::weak_ptr<NewTaskTableCell> weak = std::static_pointer_cast<NewTaskTableCell>(shared_from_this());
  onlineTimer_ = platform::Timer::scheduledTimer(
      platform::seconds(kCountDownSeconds), true,
      [weak] {
        if (const auto self = weak.lock()) self->updateOnlineTime();
      },
      this);
}

void NewTaskTableCell::stopOnlineTimer() {
  if (onlineTimer_) onlineTimer_->invalidate();
  onlineTimer_.reset();
}

void NewTaskTableCell::didMoveToWindow() {
  if (!window()) {
    stopOnlineTimer();
    return;
  }
  // Restarts only an online row whose count-down was interrupted; a timer already started by
  // loading is not doubled.
  if (!onlineTimer_ && !countDownOver_ && taskID_ == newbie_task::kOnline) startOnlineTimer();
}

// A guest sees the plain description and no notification is posted, as the count-down ended
// without the time running out.
void NewTaskTableCell::updateOnlineTime() {
  if (!UserManager::shareUserManager().isLogin()) {
    if (taskdesc) taskdesc->setText(onlineTaskFinishDesc_);
    countDownOver_ = true;
    stopOnlineTimer();
    return;
  }
  const int remaining =
      remainingOnlineSeconds(platform::UserDefaults::standard().stringForKey(kLoginTimeKey), clock()());
  if (remaining > 0) {
    if (taskdesc) {
      // Minutes and seconds come from division and remainder: 754 seconds shows 12 and 34. Seconds
      // are not padded.
      taskdesc->setText("还剩" + std::to_string(remaining / 60) + "分" + std::to_string(remaining % 60) + "秒");
    }
    shownRemaining_ = true;
    return;
  }
  if (taskdesc) taskdesc->setText(onlineTaskFinishDesc_);
  // The end is recorded and the timer stopped before the post, so whatever the post sets off finds
  // the row finished.
  countDownOver_ = true;
  stopOnlineTimer();
  // Without this condition a row loaded after the time had run out would post at once, the task
  // screen would reload and fill the row again, and the cycle would repeat endlessly.
  if (shownRemaining_) platform::NotificationCenter::defaultCenter().post(TaskCompletedNotification);
}

void NewTaskTableCell::draw(ui::GraphicsContext& context, const ui::Rect& dirty) {
  // The grey goes down before the base class draws, so it lies beneath whatever that adds.
  if (isHighlighted() && taskState_ == newbie_task::kNotDone) context.fillRect(bounds(), kTouchedUndoneRow);
  TableViewCell::draw(context, dirty);
}

void NewTaskTableCell::receiveButtonClicked(ui::Control& /*sender*/) {
  // The delegate is held weakly, so a click after it has gone does nothing.
  if (const auto delegate = delegate_.lock()) delegate->receiveButtonClick(item_);
}
