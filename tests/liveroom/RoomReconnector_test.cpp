// The room's connection failures as a component of their own: its alerts' answers and its
// retries, with recording hooks in place of the room screen.
#include "liveroom/RoomReconnector.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "LiveRoomScreenFixture.h"
#include "liveroom/LiveRoomNotifications.h"
#include "platform/NotificationCenter.h"

namespace livetest {
namespace reconnector {

using R = RoomReconnector;

// Four hooks each append one word to calls, so a test can compare what the reconnector asked of
// the room, and in what order. The other two, isOnTop and room, only answer and leave no trace.
class RoomReconnectorTest : public LiveRoomScreenTest {
 protected:
  void SetUp() override {
    // Runs first because make below takes manager and screenServices, which this class does not
    // set up itself.
    LiveRoomScreenTest::SetUp();
    R::Hooks hooks;
    hooks.retry = [this] { calls.emplace_back("retry"); };
    hooks.leave = [this] { calls.emplace_back("leave"); };
    hooks.showWaiting = [this] { calls.emplace_back("waiting"); };
    hooks.showLoginPage = [this] { calls.emplace_back("login"); };
    hooks.isOnTop = [] { return true; };
    // Reads roomItem each time it is asked, so a test may swap the room after SetUp.
    hooks.room = [this] { return roomItem; };
    reconnector = R::make(manager, screenServices, std::move(hooks));
    reconnector->start();
  }

  std::shared_ptr<QVRoomItem> roomItem = room("12345");
  std::vector<std::string> calls;
  // Declared after roomItem and calls, which the hooks use, so this reference is released before
  // they are destroyed.
  std::shared_ptr<R> reconnector;
};

// Each row raises one alert, finds it by tag, presses one button and expects exactly one hook to
// run.
TEST_F(RoomReconnectorTest, EachAlertsButtonsRetryLeaveOrOpenTheLogin) {
  const struct {
    const char* name;
    std::function<void(R&)> fail;
    int tag;
    int64_t button;
    std::vector<std::string> calls;
  } cases[] = {
      {"network alert, retry",
       [](R& r) { r.showDisconnectAlertWithMsg(std::nullopt); },
       R::kDisconnectAlert,
       CommandAlertView::kRightButtonIndex,
       {"retry"}},
      {"network alert, exit",
       [](R& r) { r.showDisconnectAlertWithMsg(std::nullopt); },
       R::kDisconnectAlert,
       CommandAlertView::kLeftButtonIndex,
       {"leave"}},
      {"refusal with its text",
       [](R& r) { r.dealDisconnectFromSrvWithType(5, std::string("房间已关闭")); },
       R::kDisconnectAlert,
       CommandAlertView::kMiddleButtonIndex,
       {"leave"}},
      {"password, cancel",
       [](R& r) { r.dealDisconnectFromSrvWithType(R::kPasswordNeeded, std::nullopt); },
       R::kPasswordAlert,
       CommandAlertView::kLeftButtonIndex,
       {"leave"}},
      {"password, enter",
       [](R& r) { r.dealDisconnectFromSrvWithType(R::kPasswordNeeded, std::nullopt); },
       R::kPasswordAlert,
       CommandAlertView::kRightButtonIndex,
       {"waiting"}},
      {"guests refused, log in",
       [](R& r) { r.dealDisconnectFromSrvWithType(R::kGuestsRefused, std::nullopt); },
       R::kGuestLimitedAlert,
       CommandAlertView::kRightButtonIndex,
       {"login"}},
      {"guests refused, leave",
       [](R& r) { r.dealDisconnectFromSrvWithType(R::kGuestsRefused, std::nullopt); },
       R::kGuestLimitedAlert,
       CommandAlertView::kLeftButtonIndex,
       {"leave"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All rows share one reconnector and one list, so the previous row's answer must be cleared.
    calls.clear();
    c.fail(*reconnector);
    const auto alert = alertWithTag(c.tag);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alerts().size(), 1u);
    press(alert, c.button);
    EXPECT_EQ(calls, c.calls);
    // The alert must be gone both from the screen and from the reconnector; one left showing would
    // also break the next row's count of 1.
    EXPECT_TRUE(alerts().empty());
    EXPECT_FALSE(reconnector->currentAlertView());
  }
}

TEST_F(RoomReconnectorTest, RetriesBackOffUntilTheChatServerLetsTheUserInAndStopCancelsThem) {
  // Three failures: retries after 1, 2 and 4 s.
  const double delays[] = {1.0, 2.0, 4.0};
  // i is also the number of retries already heard. For the 2 s delay, nothing new may come by 1.99
  // s, and the retry must have come by 2.01 s. Each failure is reported after the previous retry
  // has run, so the waits do not overlap.
  for (size_t i = 0; i < std::size(delays); ++i) {
    reconnector->dealDisconnectFromSrvWithType(R::kConnectionLost, std::nullopt);
    loop.advance(platform::seconds(delays[i] - 0.01));
    EXPECT_EQ(calls.size(), i) << delays[i];
    loop.advance(platform::seconds(0.02));
    EXPECT_EQ(calls.size(), i + 1) << delays[i];
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"retry", "retry", "retry"}));
  EXPECT_EQ(reconnector->connectRetryCount(), 3);
  // A login starts the count again: the next failure waits 1 s.
  platform::NotificationCenter::defaultCenter().post(QVLiveCASLoginSuccessNotificationName);
  EXPECT_EQ(reconnector->connectRetryCount(), 0);
  reconnector->dealDisconnectFromSrvWithType(R::kNoChatServer, std::nullopt);
  loop.advance(platform::seconds(1.01));
  EXPECT_EQ(calls.size(), 4u);
  // Stopped, a pending retry never comes and logins are no longer heard.
  reconnector->dealDisconnectFromSrvWithType(R::kNoChatServer, std::nullopt);
  reconnector->stop();
  // This was the second failure since the login, and 60 s is far beyond any wait seen above, so a
  // retry still pending would show.
  loop.advance(platform::seconds(60));
  EXPECT_EQ(calls.size(), 4u);
  platform::NotificationCenter::defaultCenter().post(QVLiveCASLoginSuccessNotificationName);
  // The two failures since the login still count, although only one led to a retry: the count
  // rises with the failure, not with the retry. Had this login been heard, it would be 0.
  EXPECT_EQ(reconnector->connectRetryCount(), 2);
}

}  // namespace reconnector
}  // namespace livetest
