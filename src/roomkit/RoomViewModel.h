#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "roomkit/Observable.h"

class QVRoomItem;

// The tabs of the room screen's strip, in strip order.
enum class RoomTab : int32_t { kPublicBoard = 0, kPrivateBoard = 1, kAudience = 2, kMore = 3 };

// The follow state of the room as the follow buttons show it (wire values of the buttons' types).
enum class RoomFollowState : int32_t { kNotFollowed = 0, kFollowed = 1, kBusy = 2 };

// What the room screen knows of its room, for the panels to watch instead of asking the screen:
// the room record, the user's login, the follow state, the audience count and the tab shown.
// The room screen is the one writer. Main thread only.
struct RoomViewModel {
  // The entered room (null before the first entry); a new record after an in-place switch.
  Observable<std::shared_ptr<const QVRoomItem>> room;
  Observable<bool> loggedIn{false};
  Observable<RoomFollowState> followState{RoomFollowState::kBusy};
  // The audience list's size as its tab reported it.
  Observable<int64_t> audienceCount{0};
  Observable<RoomTab> selectedTab{RoomTab::kPublicBoard};
};
