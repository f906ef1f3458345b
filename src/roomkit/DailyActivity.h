#pragma once

#include <memory>
#include <string>

// The once-a-day activity (activities subsystem) as the app shell uses it: start-up asks for it,
// the main screen shows the daily popup when ShowDailyActivityNotification arrives and reads the
// texts below. Main thread only.

// Posted (no payload) once the daily activity's picture download has ended (even a failed one).
inline constexpr char ShowDailyActivityNotification[] = "ShowDailyActivityNotification";

class DailyActivity {
 public:
  virtual ~DailyActivity() = default;

  // Asks for the activity list unless a daily activity was offered today or a request is out.
  virtual void requestDailyActivityData() = 0;
  // Asks for it whatever the day (after a login while the popup waited or was open).
  virtual void forceToRequestDailyActivityData() = 0;

  // The daily activity of the last answer that had one: picture URL, title, the tip shown on the
  // popup's button, the button's in-app link and its title.
  [[nodiscard]] virtual std::string imgUrl() const = 0;
  [[nodiscard]] virtual std::string title() const = 0;
  [[nodiscard]] virtual std::string dailyDescription() const = 0;
  [[nodiscard]] virtual std::string actionString() const = 0;
  [[nodiscard]] virtual std::string actionBtnTitle() const = 0;

  // The manager of the run; null until app/ installs the activities' own.
  static std::shared_ptr<DailyActivity>& shared();
};
