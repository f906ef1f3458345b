#pragma once

#include <memory>

#include "roomkit/RoomStores.h"

// The visited-room store (HistoryManager) as the room records its visits; app/ installs it in
// RoomStores. Main thread only.
std::shared_ptr<RoomVisitHistory> makeVisitHistoryForRoom();
