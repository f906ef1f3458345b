#include "DailyPopupWalk.h"

#include <algorithm>
#include <memory>

#include "platform/NotificationCenter.h"
#include "platform/RunLoop.h"
#include "platform/ui/Control.h"
#include "roomkit/LoginHub.h"
#include "shell/daily/DailyActivityPopup.h"
#include "shell/main/MainViewController.h"
#include "shell/start/AppDelegate.h"

namespace {

// How long the home waits for the day's popup before taking it that today has none (it is
// offered once a day per sandbox).
constexpr auto kPopupWait = std::chrono::seconds(4);
// Its picture fades in.
constexpr double kPopupSettleSeconds = 1.2;

std::shared_ptr<DailyActivityPopup> popupOf(const WalkContext& c) {
  return c.app && c.app->mainViewController() ? c.app->mainViewController()->dailyActivityPopup() : nullptr;
}

bool dailyActivityShows(const WalkContext& c) {
  const auto popup = popupOf(c);
  const auto page = popup ? popup->popup() : nullptr;
  return page && page->isViewLoaded() && page->view()->window();
}

void closeDailyActivity(WalkContext& c) {
  if (!dailyActivityShows(c)) return;
  platform::ui::Control sender;
  popupOf(c)->popup()->clickToClose(sender);
}

}  // namespace

WalkStop homeWithDailyActivityStop(std::function<bool(WalkContext&)> homeShows) {
  auto since = std::make_shared<platform::TimePoint>();
  return {"home",
          "the home index with its hot list, under the day's activity popup when today has one",
          [since](WalkContext&) {
            *since = platform::RunLoop::main().now();
            // The reminder's skip.
            platform::NotificationCenter::defaultCenter().post(remindLoginPagePopNotification);
          },
          [since, homeShows = std::move(homeShows)](WalkContext& c) {
            return homeShows(c) && (dailyActivityShows(c) || platform::RunLoop::main().now() - *since > kPopupWait);
          },
          std::chrono::seconds(15),
          kPopupSettleSeconds};
}

void closeDailyActivityAfter(std::vector<WalkStop>& stops, const std::string& stopName) {
  auto it = std::find_if(stops.begin(), stops.end(), [&](const WalkStop& s) { return s.name == stopName; });
  if (it == stops.end()) return;
  for (++it; it != stops.end(); ++it) {
    // Closed before the stop acts (it would cover what the action needs) and while the stop
    // waits for its screen (an answer may bring it up meanwhile).
    it->act = [act = std::move(it->act)](WalkContext& c) {
      closeDailyActivity(c);
      if (act) act(c);
    };
    it->ready = [ready = std::move(it->ready)](WalkContext& c) {
      closeDailyActivity(c);
      return !ready || ready(c);
    };
  }
}
