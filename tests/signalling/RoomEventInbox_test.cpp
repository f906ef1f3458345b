// The hand-over of a room's gift and system-message notices to the main thread: a gap counted by
// kind ahead of the notices after it, and the notices posted in the order they came.
#include "signalling/RoomEventInbox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TestMainLoop.h"
#include "signalling/CasSessionNotifications.h"

namespace roomtest {
namespace {

TEST(RoomEventInbox, AFloodKeepsTheNewestNoticesAndCountsTheGapByKind) {
  platform::TestMainLoop loop;
  std::vector<std::string> events;
  auto inbox = RoomEventInbox::make(
      {.skipped =
           [&](const SkippedRoomEvents& s) {
             events.push_back("skip " + std::to_string(s.gifts) + "/" + std::to_string(s.systemMessages));
           },
       .notice =
           [&](const platform::Notification& n) { events.push_back(n.name + " " + *n.value<std::string>("n")); }});
  // Gifts and notices by turns, then only gifts: the dropped are the oldest of both kinds.
  constexpr size_t kSent = 500;
  for (size_t n = 1; n <= kSent; ++n) {
    platform::Notification notice;
    notice.name = (n <= 300 && n % 2 == 0) ? kSystemMsgIDNotification : kPresentGoodsIDNotification;
    notice.userInfo["n"] = std::to_string(n);
    inbox->push(std::move(notice));
  }
  EXPECT_EQ(inbox->counts().waiting, RoomEventInbox::kMaxWaiting);
  loop.runUntilIdle();
  ASSERT_EQ(events.size(), RoomEventInbox::kMaxWaiting + 1);
  // 300 dropped: 1..300, half of them notices.
  EXPECT_EQ(events.front(), "skip 150/150");
  EXPECT_EQ(events[1], std::string(kPresentGoodsIDNotification) + " 301");
  EXPECT_EQ(events.back(), std::string(kPresentGoodsIDNotification) + " 500");
  EXPECT_EQ(inbox->counts().dropped, kSent - RoomEventInbox::kMaxWaiting);
}

}  // namespace
}  // namespace roomtest
