#pragma once

#include "platform/NotificationCenter.h"

namespace liveroom {

// The centre the room's objects post to and observe: the process's default one.
inline platform::NotificationCenter& center() { return platform::NotificationCenter::defaultCenter(); }

}  // namespace liveroom
