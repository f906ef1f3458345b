#pragma once

#include <cstddef>
#include <functional>
#include <memory>

#include "platform/Notification.h"
#include "signalling/MainThreadInbox.h"

// How many of a room's gift and system-message notices were dropped unseen.
struct SkippedRoomEvents {
  size_t gifts = 0;           // gifts, flowers, daily-vote gifts
  size_t systemMessages = 0;  // kSystemMsgIDNotification
};

// A room's gift and system-message notices on their way from the session's thread to the main
// thread, where each is posted as it came: a MainThreadInbox (bounded, the gap reported ahead of
// the notices after it, a few notices a turn), like the chat lines', so a room flooding gifts or
// notices neither grows the main loop's queue nor holds up its other tasks.
//
// push() from any thread (in practice the session's own); the deliveries run on the main thread,
// in the order the notices were pushed, and stop once the inbox is let go.
class RoomEventInbox {
 public:
  // A gift's notice with its records is a kilobyte or two: the waiting ones stay under half a
  // megabyte.
  static constexpr size_t kMaxWaiting = 200;
  // A gift starts an animation or a board line, a few milliseconds each.
  static constexpr size_t kEventsPerTurn = 4;

  struct Delivery {
    std::function<void(const SkippedRoomEvents& skipped)> skipped;
    std::function<void(platform::Notification notice)> notice;
  };
  using Counts = InboxCounts;

  static std::shared_ptr<RoomEventInbox> make(Delivery delivery);
  RoomEventInbox(const RoomEventInbox&) = delete;
  RoomEventInbox& operator=(const RoomEventInbox&) = delete;

  // A notice whose payload nobody changes once it is pushed.
  void push(platform::Notification notice) { inbox_->push(std::move(notice)); }
  [[nodiscard]] Counts counts() const { return inbox_->counts(); }

 private:
  using Inbox = MainThreadInbox<platform::Notification, SkippedRoomEvents>;
  explicit RoomEventInbox(Delivery delivery);

  const std::shared_ptr<Inbox> inbox_;
};
