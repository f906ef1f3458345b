#pragma once

#include <optional>
#include <string>

#include "foundation/SvrItem.h"
#include "platform/Clock.h"

// One look-up of a room's chat server by the room-query manager.
struct RequestCasAddrItem {
  std::string roomId;
  platform::TimePoint beginRequestDate{};  // when the look-up was last sent
  std::optional<SvrItem> casSvrItem;       // not filled by the manager

  void setBeginRequestDateWithNowDate();
};
