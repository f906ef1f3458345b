/*
 * Configures a bounded main-thread inbox for room notices and supplies the rule that sorts dropped
 * ones into two counts.
 */
#include "signalling/RoomEventInbox.h"

#include "signalling/CasSessionNotifications.h"

std::shared_ptr<RoomEventInbox> RoomEventInbox::make(Delivery delivery) {
  // The constructor is private, which std::make_shared cannot reach, so the object is created with
  // new.
  return std::shared_ptr<RoomEventInbox>(new RoomEventInbox(std::move(delivery)));
}

RoomEventInbox::RoomEventInbox(Delivery delivery)
    : inbox_(Inbox::make({.maxWaiting = kMaxWaiting, .perTurn = kEventsPerTurn},
                         {.tally =
                              [](SkippedRoomEvents& gap, const platform::Notification& dropped) {
                                // Any name other than the system-message one counts as a gift, so
                                // a new kind of notice pushed here would be tallied there.
                                ++(dropped.name == kSystemMsgIDNotification ? gap.systemMessages : gap.gifts);
                              },
                          .skipped = std::move(delivery.skipped),
                          .item = std::move(delivery.notice)})) {}
